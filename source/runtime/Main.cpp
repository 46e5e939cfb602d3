#include "runtime/Demo.h"
#include "runtime/GLWindow.h"

// Exit status: 0 for a completed run and for Quit in the options dialog,
// 1 for a run that aborted.
// After a failed start-up the driver is left as it is; this keeps it
// reachable until the process ends.
CDemo* g_demo = nullptr;

int main()
{
    CDemo* demo = new CDemo();
    g_demo = demo;
    try
    {
        if (!demo->Init())
        {
            // Nothing else is torn down after a failed start-up, but a changed
            // display mode would outlive the process.
            demo->window->Kill();
            return demo->aborted ? 1 : 0;
        }
        demo->Play();
    }
    catch (...)
    {
        demo->window->Kill();
        return 1;
    }
    const bool aborted = demo->aborted;
    delete demo;
    return aborted ? 1 : 0;
}
