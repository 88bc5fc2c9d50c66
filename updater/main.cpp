/*
 * Starts the updater app with the command line and returns its exit status.
 */
#include "updater/NovaroApp.h"

int main(int argc, char** argv)
{
    tavo::CNovaroApp app(argc, argv);
    return app.Run();
}
