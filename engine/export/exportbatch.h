#pragma once
// Writes the planned photos of an export run on several threads. Photos are
// independent, so each worker develops one photo at a time, single-threaded or with
// the threads left to it: at most one full-size photo per worker is in memory. Where
// two photos of the run touch one file (the same output, or one's output is another's
// source), the later waits until the earlier is done, so the files are the same as
// when the photos are written one after the other in the run's order.
#include <cstddef>
#include <functional>
#include <vector>

#include "export/exportphoto.h"

struct TExportBatchSettings {
    int workers = 0;           // photos written at once; 0 = one per core
    int threadsPerWorker = 0;  // engine threads of each photo; 0 = the cores shared among the workers
    // Asked on a worker right before each photo starts (outside every lock). Once it
    // answers true no further photo starts; photos already started are finished.
    std::function<bool()> cancelled;
};

// Calls done(index, result) once for every plan, serialised (never two at once) but
// in the order the photos finish; plans that do not write come back Skipped at once.
// After a cancellation, the photos that never started get no call. done must not throw.
void RunExportBatch(const std::vector<TExportPlan>& plans, const TExportOptions& options,
                    const TIOParams& baseParams, const TExportBatchSettings& settings,
                    const std::function<void(size_t, const TExportResult&)>& done);
