// The program of a build without the window: the command-line entry alone.

#include <iostream>

#include "app/desktop_main.hpp"

namespace tavio::app {

int runDesktop(int, char**) {
    std::cout << "tavio-desktop 0.1.2（此构建不含窗口）\n"
                 "用法：tavio-desktop invoke <命令> [<JSON 参数>]\n"
                 "      tavio-desktop invoke --help 列出全部命令，invoke <命令> --help 说明该命令的参数。\n";
    return 0;
}

}  // namespace tavio::app
