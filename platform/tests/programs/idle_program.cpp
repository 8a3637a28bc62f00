// A program that runs until it is terminated (the machine's shell process in
// tests). It gives up by itself after a minute so that no test leaves it behind.
#include <unistd.h>

int main() {
    ::alarm(60);
    for (;;)
        ::pause();
}
