// Test helper: takes the lock of a program folder in a process of its own and holds it until its
// standard input closes, or until it is killed. Usage: lock_holder DIR
// Prints "locked" once it holds the lock; exits 2 with "refused" when another program holds it.
#include "folder_lock.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 1;
    const vantrel::FolderLock lock(QString::fromLocal8Bit(argv[1]));
    if (lock.heldElsewhere()) {
        std::puts("refused");
        return 2;
    }
    std::puts(lock.isLocked() ? "locked" : "unlocked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
