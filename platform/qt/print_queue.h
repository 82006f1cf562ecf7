// What the print system (CUPS) says about a queue and a job that Qt does not
// pass on: the resolution the queue prints at, and whether it took the job.
#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// The queue's default resolution in dots per inch (the horizontal one when
// the two differ), or nothing when the print system names none.
std::optional<int> QueueResolution(const QString& queue);

// Throws the print system's reason when it refused the job this thread last
// handed it. Qt reports a refused job as printed, so this is asked after the
// painter has ended, which is when Qt hands the job over.
void ThrowIfJobRefused(const QString& queue);

}  // namespace quorvane
