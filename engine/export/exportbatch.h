#pragma once
// Writes the photos of an export run on several threads. Photos are independent, so
// each worker develops one photo at a time, single-threaded or with the threads left
// to it: at most one full-size photo per worker is in memory. Where two photos of the
// run touch one file (the same output, or one's output is another's source), the
// later waits until the earlier is done, so the files are the same as when the photos
// are written one after the other in the run's order.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/export/exportphoto.h"

struct TExportBatchSettings {
    int workers = 0;           // photos written at once; 0 = one per core
    int threadsPerWorker = 0;  // engine threads of each photo; 0 = the cores shared among the workers
    // Asked on a worker right before each photo starts (outside every lock). Once it
    // answers true no further photo starts; photos already started are finished.
    std::function<bool()> cancelled;
};

using TExportDone = std::function<void(size_t, const TExportResult&)>;

// Plans the sources with the planner in the order given, on the calling thread (where
// its overwrite question is asked), while earlier photos are being written. A name
// that an earlier photo is to write is settled by waiting for that photo, so a photo
// that fails never takes a name from one that follows it.
// Calls done(index, result) once for every source, serialised (never two at once) but
// in the order the photos finish; photos that are not to be written come back Skipped
// as soon as they are planned. After a cancellation (settings.cancelled), planning
// stops and the photos that never started get no call. done must not throw.
void RunExportBatch(const std::vector<std::string>& sources, TExportPlanner& planner, const TIOParams& baseParams,
                    const TExportBatchSettings& settings, const TExportDone& done);

// The same with plans made beforehand.
void RunExportBatch(const std::vector<TExportPlan>& plans, const TExportOptions& options,
                    const TIOParams& baseParams, const TExportBatchSettings& settings, const TExportDone& done);
