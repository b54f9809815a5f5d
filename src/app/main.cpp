/*
 * Hands the whole start of the program to runK7 and returns its exit code.
 */
#include "startup.h"

int main(int argc, char **argv)
{
    return runK7(argc, argv);
}
