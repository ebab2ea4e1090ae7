/*
 * Hands the command line to AppAssembly::run and exits with its result.
 */
#include "shell/AppAssembly.h"

int main(int argc, char* argv[])
{
    return AppAssembly::run(argc, argv);
}
