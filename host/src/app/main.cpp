#include <cstdio>

int main() {
    std::puts("tavio-desktop 0.1.2");
    return 0;
}
