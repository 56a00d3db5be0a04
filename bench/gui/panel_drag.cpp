// Drags the exposure slider of the real window over a photo with all twelve
// adjustment slots on, and reports the render times the preview debounce measured
// and the delay it settled to. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/panel_drag PHOTO... [--seconds N]
// It prints figures only; it asserts nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/app/mainform.h"
#include "gui/app/resources.h"
#include "gui/app/style.h"
#include "engine/effects/effectslist.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"

namespace {

struct TFigures {
    std::vector<double> renders;  // ms, as the debounce timed its work
    std::vector<double> gaps;     // ms between two slider steps
    std::vector<int> delays;      // the debounce delay after each render
    int steps = 0;
};

// Every slot on, through the controls, as a user would set them.
void TurnEverySlotOn(TMainForm& form) {
    TAdjustmentPanel& p = *form.AdjustmentPanel;
    for (QToolButton* b : {form.btTurnLeft, form.btAutoEnhance1}) {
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

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Run(const QString& photo, int seconds) {
    TMainForm form;
    form.resize(1600, 1000);
    form.show();
    QElapsedTimer opening;
    opening.start();
    form.OpenPhoto(photo);
    const qint64 openMs = opening.elapsed();
    TIEBitmap& shown = form.NewImageView->IEBitmap();
    if (shown.IsEmpty()) {
        std::printf("%s: could not be opened\n", qPrintable(photo));
        return;
    }
    TIEImageEffectsList& chain = EffectsChain(shown);
    const int fullW = chain.OriginalBitmap().Width(), fullH = chain.OriginalBitmap().Height();

    TFigures figures;
    // The window's timer handler, timed: the same call the window makes.
    QObject::disconnect(&form.TimerUpdate, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(&form.TimerUpdate, &QTimer::timeout, &form, [&] {
        QElapsedTimer t;
        t.start();
        const bool willRender = !form.PreviewUpdate().InProgress();
        form.PreviewUpdate().TimerFired();
        if (willRender) {
            figures.renders.push_back(t.nsecsElapsed() / 1e6);
            figures.delays.push_back(form.PreviewUpdate().Interval());
        }
    });

    TurnEverySlotOn(form);
    int enabled = 0;
    for (int i = 0; i < chain.Count(); ++i) enabled += chain.Item(i).Enabled ? 1 : 0;
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    const size_t firstDragRender = figures.renders.size();

    // The drag: one slider step every 16 ms, back and forth.
    QSlider* trk = form.AdjustmentPanel->trkExposure;
    QElapsedTimer since;
    since.start();
    int position = -100, direction = 4;
    QTimer drag;
    drag.setInterval(16);
    QObject::connect(&drag, &QTimer::timeout, &form, [&] {
        figures.gaps.push_back(since.nsecsElapsed() / 1e6);
        since.restart();
        position += direction;
        if (position >= 100 || position <= -100) direction = -direction;
        trk->setValue(position);
        ++figures.steps;
    });
    drag.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    drag.stop();
    const size_t lastDragRender = figures.renders.size();
    QEventLoop tail;
    QTimer::singleShot(600, &tail, &QEventLoop::quit);
    tail.exec();

    std::vector<double> dragRenders(figures.renders.begin() + long(firstDragRender),
                                    figures.renders.begin() + long(lastDragRender));
    std::vector<double> dragDelays(figures.delays.begin() + long(firstDragRender),
                                   figures.delays.begin() + long(lastDragRender));
    std::printf("%s\n", qPrintable(photo));
    std::printf("  photo %d x %d, shown %d x %d, slots on %d of %d, opening %lld ms\n", fullW, fullH, shown.Width(),
                shown.Height(), enabled, chain.Count(), static_cast<long long>(openMs));
    if (firstDragRender > 0)
        std::printf("  first render with every slot on (auto-enhance included): %.1f ms\n", figures.renders.front());
    std::printf("  drag: %d slider steps in %d s, %zu renders; render ms min %.1f median %.1f max %.1f\n", figures.steps,
                seconds, dragRenders.size(),
                dragRenders.empty() ? 0 : *std::min_element(dragRenders.begin(), dragRenders.end()), Median(dragRenders),
                dragRenders.empty() ? 0 : *std::max_element(dragRenders.begin(), dragRenders.end()));
    std::printf("  slider step gaps ms median %.1f max %.1f (16 ms asked)\n", Median(figures.gaps),
                figures.gaps.empty() ? 0 : *std::max_element(figures.gaps.begin(), figures.gaps.end()));
    std::printf("  debounce delay during the drag: median %.0f ms, last %.0f ms; after the drag's last, unchanged render: %d ms\n",
                Median(dragDelays), dragDelays.empty() ? 0.0 : dragDelays.back(), form.PreviewUpdate().Interval());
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
    int seconds = 5;
    QStringList photos;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toInt();
        else
            photos << args[i];
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "usage: panel_drag PHOTO... [--seconds N]\n");
        return 2;
    }
    for (const QString& photo : photos) Run(photo, std::max(1, seconds));
    return 0;
}
