/*
 * Entry point of the connection set-up program; all the work is in runConnWizard.
 */
#include "startup.h"

int main(int argc, char **argv)
{
    return runConnWizard(argc, argv);
}
