#pragma once
// `tavio-desktop invoke <command> [<json-arguments>]`: runs one local command without a
// window. The JSON result goes to standard output (exit 0); a failure prints its
// message alone on standard error (exit 1). `invoke --help` lists the commands and
// `invoke <command> --help` shows one command's arguments; relative paths in the
// arguments are read against the working folder.

namespace tavio::cli {

// argv as main received it: argv[1] is "invoke".
int runInvoke(int argc, char** argv);

}  // namespace tavio::cli
