/*
 * Runs the program through a temporary DesktopStartup with no hooks set.
 */
#include "app/DesktopStartup.h"

int main(int argc, char *argv[])
{
    return DesktopStartup().run(argc, argv);
}
