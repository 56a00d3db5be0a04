// Drags the exposure slider of the real window over a photo with all twelve
// adjustment slots on, one step every 16 ms, in phases of dragging and resting, and
// prints per photo (milliseconds):
//   full_render_ms median=<m>                 one render of the full preview proxy
//   step_to_picture_ms median=<m> p95=<m>     a slider step to the first repaint that
//                                             shows it (or a later step)
//   gui_stall_ms p99=<m> max=<m>              the gaps of a 4 ms timer on the GUI thread
//                                             while the hand drags
//   rest_to_full_ms median=<m>                the last step of a drag to the repaint of
//                                             the full proxy picture showing it
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/panel_drag PHOTO... [--phases N]
// It prints figures only; it asserts nothing.
//
// The same source builds against the window that renders on the GUI thread (its
// preview debounce renders) and against the one that renders on a worker (the open
// photo reports its commits and the pictures it shows), so that both are measured alike.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "engine/effects/effectslist.h"
#include "gui/app/mainform.h"
#include "gui/app/resources.h"
#include "gui/app/style.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"

#if __has_include("gui/photo/previewrenderer.h")
#define BRISCA_RENDER_WORKER 1
#include "gui/photo/previewrenderer.h"
#include "tests/gui/windowparts.h"
#endif

namespace {

constexpr int kStepMs = 16;
constexpr int kDragMs = 1200;
constexpr int kRestMs = 900;

// Every slot on, through the controls, as a user would set them.
void TurnEverySlotOn(TMainForm& form) {
    TAdjustmentPanel& p = *Panel(form);
    for (QToolButton* b : {ButtonOf(form, "btTurnLeft"), ButtonOf(form, "btAutoEnhance1")}) {
        b->setEnabled(true);
        b->click();
    }
    p.edtContrast->setText("20");
    p.trkGamma2->setValue(12);
    p.edtInputMid->setText("110");
    p.edtTemp->setText("10");
    p.edtGreen->setText("8");
    p.edtSaturation->setText("15");
    p.IEColorCurve1->ReadCurveFromStr("0,0,128,150,255,255|0,0,255,255|0,0,255,255|0,0,255,255");
    emit p.IEColorCurve1->Change();
    p.chEnableSepia->setChecked(true);
    p.edtIntensityLens->setText("10");
    p.edtRotateAngle->setText("1.5");
    for (QLineEdit* e : {p.edtCropLeft, p.edtCropTop, p.edtCropRight, p.edtCropBottom}) e->setText("40");
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        Wait(10);
    }
    return true;
}

// What the drag measures, filled by the hooks into the window.
struct TProbe {
    QElapsedTimer clock;
    double Now() const { return clock.nsecsElapsed() / 1e6; }

    std::vector<double> stepTimes;  // by step id (1-based; 0 unused)
    int step = 0;                   // the last step made
    bool dragging = false;
    int firstMeasuredStep = 1 << 30;

    // A render starts for what the records hold: the last step made.
    std::map<quint64, int> renderStep;  // render key -> step id it shows
    int shownStep = 0, shownFull = false, paintedStep = 0;
    std::vector<double> fullRenders, stepToPicture, restToFull, stalls;
    int restStep = 0;  // the last step of a drag, waiting for its full picture
    double restAt = 0;

    void Picture(int stepId, bool full, double renderMs) {
        if (full && renderMs > 0) fullRenders.push_back(renderMs);
        if (stepId >= shownStep) {
            shownStep = stepId;
            shownFull = full;
        }
    }
    void Painted() {
        const double now = Now();
        for (int s = paintedStep + 1; s <= shownStep; ++s)
            if (s >= firstMeasuredStep && s < int(stepTimes.size())) stepToPicture.push_back(now - stepTimes[size_t(s)]);
        paintedStep = std::max(paintedStep, shownStep);
        if (restStep > 0 && shownFull && shownStep >= restStep) {
            restToFull.push_back(now - restAt);
            restStep = 0;
        }
    }
};

class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(TProbe& probe) : fProbe(probe) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) fProbe.Painted();
        return QObject::eventFilter(watched, event);
    }

private:
    TProbe& fProbe;
};

void Hook(TMainForm& form, TProbe& probe) {
#ifdef BRISCA_RENDER_WORKER
    // The open photo hands each commit to the render worker and shows its pictures.
    QObject::connect(PhotoOf(form), &TOpenPhoto::PreviewCommitted, &form,
                     [&probe](quint64 serial) { probe.renderStep[serial] = probe.step; });
    QObject::connect(PhotoOf(form), &TOpenPhoto::PreviewShown, &form, [&probe](quint64 serial, bool reduced, double ms) {
        auto it = probe.renderStep.find(serial);
        if (it != probe.renderStep.end()) probe.Picture(it->second, !reduced, ms);
    });
#else
    // The debounce's timer renders on the GUI thread: timed around the same call the
    // window makes.
    QObject::disconnect(Child<QTimer>(form, "TimerUpdate"), &QTimer::timeout, nullptr, nullptr);
    QObject::connect(Child<QTimer>(form, "TimerUpdate"), &QTimer::timeout, &form, [&form, &probe] {
        const bool willRender = !form.PreviewUpdate().InProgress();
        const int stepId = probe.step;
        QElapsedTimer t;
        t.start();
        form.PreviewUpdate().TimerFired();
        if (willRender) probe.Picture(stepId, true, t.nsecsElapsed() / 1e6);
    });
#endif
}

void Run(const QString& photo, int phases) {
    TMainForm form;
    form.resize(1600, 1000);
    form.show();
    QElapsedTimer opening;
    opening.start();
    form.OpenPhoto(photo);
    // The decode runs on a worker; the photo is put together once it is handed over.
    const bool opened = WaitFor([&] { return !PhotoOf(form)->IsOpening(); }, 60000) &&
                        WaitFor([&] { return !form.RAWReload().InProgress() && !Child<QTimer>(form, "TimerRAWReload")->isActive(); }, 60000);
    const qint64 openMs = opening.elapsed();
    TIEBitmap& shown = View(form)->IEBitmap();
    if (!opened || shown.IsEmpty()) {
        std::printf("%s: could not be opened\n", qPrintable(photo));
        return;
    }
    TIEImageEffectsList& chain = EffectsChain(shown);
    const int fullW = chain.OriginalBitmap().Width(), fullH = chain.OriginalBitmap().Height();

    TProbe probe;
    probe.clock.start();
    Hook(form, probe);
    TPaintWatch watch(probe);
    View(form)->viewport()->installEventFilter(&watch);

    TurnEverySlotOn(form);
    Wait(2500);  // the first render with every slot on (auto-enhance included) settles
    int enabled = 0;
    for (int i = 0; i < chain.Count(); ++i) enabled += chain.Item(i).Enabled ? 1 : 0;

    // The GUI thread's pulse: a 4 ms timer whose gaps tell how long the thread was busy.
    double lastTick = probe.Now();
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(4);
    QObject::connect(&pulse, &QTimer::timeout, &form, [&] {
        const double now = probe.Now();
        if (probe.dragging) probe.stalls.push_back(now - lastTick);
        lastTick = now;
    });
    pulse.start();

    QSlider* trk = Panel(form)->trkExposure;
    probe.stepTimes.push_back(0);
    probe.firstMeasuredStep = 1;
    int position = -60, direction = 4;
    QTimer drag;
    drag.setTimerType(Qt::PreciseTimer);
    drag.setInterval(kStepMs);
    QObject::connect(&drag, &QTimer::timeout, &form, [&] {
        position += direction;
        if (position >= 100 || position <= -100) direction = -direction;
        ++probe.step;
        probe.stepTimes.push_back(probe.Now());
        trk->setValue(position);
    });
    for (int phase = 0; phase < phases; ++phase) {
        lastTick = probe.Now();
        probe.dragging = true;
        drag.start();
        Wait(kDragMs);
        drag.stop();
        probe.dragging = false;
        probe.restStep = probe.step;
        probe.restAt = probe.stepTimes.back();
        Wait(kRestMs);
        probe.restStep = 0;
    }
    pulse.stop();

    std::printf("%s\n", qPrintable(photo));
    std::printf("  photo %d x %d, shown %d x %d, slots on %d of %d, opening %lld ms, %d steps\n", fullW, fullH,
                shown.Width(), shown.Height(), enabled, chain.Count(), static_cast<long long>(openMs), probe.step);
    std::printf("full_render_ms median=%.1f\n", Percentile(probe.fullRenders, 0.5));
    std::printf("step_to_picture_ms median=%.1f p95=%.1f\n", Percentile(probe.stepToPicture, 0.5),
                Percentile(probe.stepToPicture, 0.95));
    std::printf("gui_stall_ms p99=%.1f max=%.1f\n", Percentile(probe.stalls, 0.99),
                probe.stalls.empty() ? 0.0 : *std::max_element(probe.stalls.begin(), probe.stalls.end()));
    std::printf("rest_to_full_ms median=%.1f\n", Percentile(probe.restToFull, 0.5));
    std::printf("  (%zu full renders, %zu steps shown of %d, %zu rests measured of %d)\n", probe.fullRenders.size(),
                probe.stepToPicture.size(), probe.step, probe.restToFull.size(), phases);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A private HOME so that the window's settings and folders never touch the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    InitBriscaResources();
    ApplyPhotoEditorStyle(app);
    QApplication::setApplicationName("Brisca");
    int phases = 5;
    QStringList photos;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--phases" && i + 1 < args.size())
            phases = args[++i].toInt();
        else
            photos << args[i];
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "usage: panel_drag PHOTO... [--phases N]\n");
        return 2;
    }
    for (const QString& photo : photos) Run(photo, std::max(1, phases));
    return 0;
}
