/*
 * Finds a job's terminal and the program hosting it by climbing the parent processes through the
 * lookups passed in, then copies what was found into a message. Whatever stays unknown is left
 * out.
 */
#include "velmarch/Host.h"

#include "Shared/ProcStat.h"
#include "Shared/ProcessHost.h"

// Bounds the climb should the parent links ever form a loop.
static constexpr int s_maxSteps = 64;

Host Host::find(int pid, const StatLookup &stat, const ExeLookup &exe, const InodeLookup &inode)
{
    Host host;
    bool belowTerminal = false;
    for (int step = 0; step < s_maxSteps && pid > 1; ++step) {
        const std::optional<ProcStat> status = stat(pid);
        if (!status)
            break;
        if (status->ttyNr != 0) {
            // Only the nearest process with a terminal is asked; if its name is not accepted, tty
            // stays empty.
            if (!belowTerminal) {
                const std::string name = ProcStat::ttyName(status->ttyNr);
                if (ProcessHost::isTTYName(name)) {
                    host.tty = name;
                    host.ttyInode = inode(name);
                }
            }
            // Processes without a terminal are passed over until this is set.
            belowTerminal = true;
        } else if (belowTerminal) {
            host.app = exe(pid);
            break;
        }
        if (status->ppid == pid)
            break;
        pid = status->ppid;
    }
    return host;
}

void Host::addTo(Message &message) const
{
    if (!app.empty())
        message["app"] = app;
    if (!tty.empty())
        message["tty"] = tty;
    if (ttyInode)
        message["ttyInode"] = std::to_string(*ttyInode);
}
