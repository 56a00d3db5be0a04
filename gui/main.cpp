/*
 * Hands the command line to RunBrisca and returns its exit code.
 */
#include "gui/app/startup.h"

int main(int argc, char* argv[]) { return RunBrisca(argc, argv); }
