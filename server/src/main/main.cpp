#include <cstdio>

int main() {
    std::puts("tavio-server 0.1.2");
    return 0;
}
