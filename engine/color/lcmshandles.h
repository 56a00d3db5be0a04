#pragma once
// Little CMS handles that close themselves, for the colour module's own files.
#include <lcms2.h>

#include <memory>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"

namespace iecolor {

// A Little CMS context of its own for one call, which keeps the library's first
// complaint instead of printing it.
class TContext {
public:
    TContext() : fContext(cmsCreateContext(nullptr, this)) {
        if (!fContext) throw EIEException("Cannot start the colour management");
        cmsSetLogErrorHandlerTHR(fContext, &Note);
    }
    ~TContext() { cmsDeleteContext(fContext); }
    TContext(const TContext&) = delete;
    TContext& operator=(const TContext&) = delete;
    cmsContext Get() const { return fContext; }
    const std::string& Complaint() const { return fComplaint; }

private:
    static void Note(cmsContext context, cmsUInt32Number, const char* text) {
        auto* self = static_cast<TContext*>(cmsGetContextUserData(context));
        if (self && self->fComplaint.empty() && text) self->fComplaint = text;
    }
    cmsContext fContext;
    std::string fComplaint;
};

struct TProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

struct TTransformCloser {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using TTransform = std::unique_ptr<void, TTransformCloser>;

struct TCurveCloser {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using TCurve = std::unique_ptr<cmsToneCurve, TCurveCloser>;

inline TProfile Open(const TContext& ctx, const TICCBytes& bytes) {
    if (bytes.empty() || bytes.size() > kMaxProfileBytes) return TProfile();
    return TProfile(cmsOpenProfileFromMemTHR(ctx.Get(), bytes.data(), cmsUInt32Number(bytes.size())));
}

}  // namespace iecolor
