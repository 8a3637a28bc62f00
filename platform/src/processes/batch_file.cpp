#include "platform/batch_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == u'\r'))
        s.remove_suffix(1);
    return s;
}

// The next word (a quoted one without its quotes); `rest` keeps what follows.
std::u16string NextWord(std::u16string_view& rest) {
    rest = Trimmed(rest);
    std::u16string word;
    bool quoted = false;
    std::size_t i = 0;
    for (; i < rest.size(); ++i) {
        if (rest[i] == u'"')
            quoted = !quoted;
        else if (!quoted && IsBlank(rest[i]))
            break;
        else
            word += rest[i];
    }
    rest.remove_prefix(i);
    return word;
}

// "%%" is one "%"; "%NAME%" the variable's value (nothing when unset).
std::u16string Expanded(std::u16string_view line) {
    std::u16string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != u'%') {
            out += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        const std::size_t close = line.find(u'%', i + 1);
        if (close == std::u16string_view::npos)
            break; // a lone "%" at the end goes
        const std::u16string name(line.substr(i + 1, close - i - 1));
        WCHAR value[1024] = {};
        const DWORD length = GetEnvironmentVariableW(name.c_str(), value, 1024);
        if (length > 0 && length < 1024)
            out += value;
        i = close;
    }
    return out;
}

void Say(const std::u16string& text) { std::fprintf(stderr, "%s\n", ToUtf8(text).c_str()); }

class Batch {
public:
    Batch(std::u16string path, std::vector<std::u16string> lines) : path_(std::move(path)), lines_(std::move(lines)) {}

    DWORD Run() {
        for (next_ = 0; next_ < lines_.size();) {
            const std::u16string_view line = lines_[next_++];
            std::u16string_view text = Trimmed(line);
            while (!text.empty() && text.front() == u'@')
                text.remove_prefix(1);
            if (text.empty() || text.front() == u':')
                continue;
            if (!Command(Expanded(text)))
                return 1;
            // The interpreter reads its file as it goes: once the file is
            // gone (a batch deleting itself), nothing more runs.
            if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
                Say(u"The batch file cannot be found.");
                return 0;
            }
        }
        return 0;
    }

private:
    // Runs one command; false when the batch must end.
    bool Command(std::u16string_view text) {
        std::u16string_view rest = text;
        const std::u16string verb = NextWord(rest);
        if (verb.empty() || EqualsNoCase(verb, u"rem"))
            return true;
        if (EqualsNoCase(verb, u"echo")) {
            const std::u16string_view what = Trimmed(rest);
            if (!EqualsNoCase(what, u"off") && !EqualsNoCase(what, u"on"))
                std::printf("%s\n", ToUtf8(what).c_str());
            return true;
        }
        if (EqualsNoCase(verb, u"goto"))
            return Goto(NextWord(rest));
        if (EqualsNoCase(verb, u"del") || EqualsNoCase(verb, u"erase")) {
            Delete(rest);
            return true;
        }
        if (EqualsNoCase(verb, u"rd") || EqualsNoCase(verb, u"rmdir")) {
            RemoveFolders(rest);
            return true;
        }
        if (EqualsNoCase(verb, u"if"))
            return If(rest);
        Say(u"'" + verb + u"' is not recognized as an internal or external command.");
        return true;
    }

    bool Goto(std::u16string label) {
        if (!label.empty() && label.front() == u':')
            label.erase(0, 1);
        if (EqualsNoCase(label, u"eof")) {
            next_ = lines_.size();
            return true;
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            std::u16string_view line = Trimmed(lines_[i]);
            if (line.empty() || line.front() != u':')
                continue;
            line.remove_prefix(1);
            if (EqualsNoCase(NextWord(line), label)) {
                next_ = i + 1;
                // A loop waiting for a file to go would take a whole
                // processor; one pause per jump leaves it to the others.
                ::usleep(1000);
                return true;
            }
        }
        Say(u"The system cannot find the batch label specified - " + label);
        return false;
    }

    static void Delete(std::u16string_view rest) {
        for (std::u16string name = NextWord(rest); !name.empty(); name = NextWord(rest)) {
            if (name.front() == u'/')
                continue; // switches (/q, /f) change nothing here
            if (name.find_first_of(u"*?") != std::u16string::npos) {
                Say(u"Wildcards are not supported: " + name);
                continue;
            }
            if (!DeleteFileW(name.c_str()))
                Say(GetLastError() == ERROR_ACCESS_DENIED ? u"Access is denied." : u"Could Not Find " + name);
        }
    }

    // Without /s only an empty folder goes, as cmd does it.
    static void RemoveFolders(std::u16string_view rest) {
        for (std::u16string name = NextWord(rest); !name.empty(); name = NextWord(rest)) {
            if (name.front() == u'/') {
                Say(u"Only empty folders are removed here: " + name + u" is not supported.");
                return;
            }
            if (!RemoveDirectoryW(name.c_str()))
                Say(GetLastError() == ERROR_DIR_NOT_EMPTY ? u"The directory is not empty."
                                                          : u"The system cannot find the file specified.");
        }
    }

    bool If(std::u16string_view rest) {
        std::u16string word = NextWord(rest);
        bool negate = false;
        if (EqualsNoCase(word, u"not")) {
            negate = true;
            word = NextWord(rest);
        }
        if (!EqualsNoCase(word, u"exist")) {
            Say(u"Only \"if exist\" conditions are supported.");
            return true;
        }
        const std::u16string name = NextWord(rest);
        const bool exists = !name.empty() && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
        return exists == negate || Command(Trimmed(rest));
    }

    std::u16string path_;
    std::vector<std::u16string> lines_;
    std::size_t next_ = 0;
};

} // namespace

DWORD RunBatchFile(std::u16string_view path) {
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Say(u"The batch file cannot be found.");
        return 1;
    }
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    const std::u16string text = AnsiToWide(bytes);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return Batch(name, std::move(lines)).Run();
}

} // namespace platform
