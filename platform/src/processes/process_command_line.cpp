#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/text.h"
#include "process_internal.h"

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

} // namespace

namespace platform::detail {

// The shell's splitting rules. The program name (first argument) ends at
// its closing quote or at the first blank and knows no escapes. After it:
// 2n backslashes and a quote give n backslashes and open or close a quoted
// part; 2n+1 backslashes and a quote give n backslashes and a literal quote;
// other backslashes are literal; inside a quoted part a doubled quote gives
// a literal quote and ends the quoted part.

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> args;
    std::size_t i = 0;
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"')
            program += line[i++];
        if (i < line.size())
            ++i;
    } else {
        while (i < line.size() && !isBlank(line[i]))
            program += line[i++];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    arg.append(n / 2, u'\\');
                    if (n % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(n, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    quoted = false;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace platform::detail

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argCount) {
    if (!argCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> args;
    if (!commandLine || !*commandLine)
        args.push_back(platform::CurrentProgramPath()); // an empty line names the caller's program
    else
        args = platform::detail::SplitCommandLine(commandLine);

    // One block, as Windows gives it: the pointer table, then the texts.
    std::size_t chars = 0;
    for (auto& a : args)
        chars += a.size() + 1;
    std::size_t tableBytes = (args.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<unsigned char*>(std::malloc(tableBytes + chars * sizeof(WCHAR)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto** table = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + tableBytes);
    for (std::size_t k = 0; k < args.size(); ++k) {
        table[k] = text;
        std::memcpy(text, args[k].data(), args[k].size() * sizeof(WCHAR));
        text[args[k].size()] = 0;
        text += args[k].size() + 1;
    }
    table[args.size()] = nullptr;
    *argCount = static_cast<int>(args.size());
    return table;
}

// Local memory is plain heap memory; weak, so that a memory family that
// defines these later takes over without a clash.
__attribute__((weak)) HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

LPWSTR GetCommandLineW() {
    static std::once_flag once;
    static std::u16string line;
    std::call_once(once, [] {
        const char* env = std::getenv(platform::detail::kCommandLineEnv);
        if (env) {
            line = platform::ToUtf16(env);
            return;
        }
        // A process not started through the machine: its program path, quoted.
        line = u"\"" + platform::CurrentProgramPath() + u"\"";
    });
    return line.data();
}

void GetStartupInfoW(LPSTARTUPINFOW info) {
    if (!info)
        return;
    *info = STARTUPINFOW{};
    info->cb = sizeof(STARTUPINFOW);
    if (const char* show = std::getenv(platform::detail::kShowEnv); show && *show) {
        info->dwFlags = STARTF_USESHOWWINDOW;
        info->wShowWindow = static_cast<WORD>(std::strtoul(show, nullptr, 10));
    }
}
