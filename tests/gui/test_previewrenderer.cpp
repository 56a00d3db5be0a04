// The preview's render worker: the newest snapshot wins (a waiting one is dropped, a
// full render in flight stops), a quick reduced picture comes before the full one,
// and a failing render is reported. The renderer is a slow stand-in that notes what
// it was asked to render.
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/processing/parallel.h"
#include "gui/photo/previewrenderer.h"

namespace {

// Renders nothing, slowly, in bands that look at the cancel flag as the engine's do.
struct TSlowRenderer {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, bool>> started;  // serial, reduced
    int bandMs = 20, bands = 10;
    bool fail = false;

    TPreviewRenderer::TRender Fn() {
        return [this](const TIERenderSnapshot& s, bool reduced, TIERenderCache&) {
            {
                std::lock_guard<std::mutex> g(mutex);
                started.emplace_back(s.serial, reduced);
            }
            if (fail) throw std::runtime_error("out of memory");
            for (int i = 0; i < bands; ++i) {
                IEThrowIfCancelled();
                std::this_thread::sleep_for(std::chrono::milliseconds(bandMs));
            }
            TIERenderResult r;
            r.reduced = reduced;
            r.picture.Allocate(reduced ? 2 : 4, 1);
            return r;
        };
    }
    std::vector<std::pair<uint64_t, bool>> Started() {
        std::lock_guard<std::mutex> g(mutex);
        return started;
    }
};

TRenderSnapshotPtr Snapshot(uint64_t serial) {
    auto s = std::make_shared<TIERenderSnapshot>();
    s->serial = serial;
    return s;
}

using TShown = QList<QPair<quint64, bool>>;  // serial, reduced

TShown Shown(const QSignalSpy& spy) {
    TShown out;
    for (const QList<QVariant>& args : spy) {
        const auto snapshot = args[0].value<TRenderSnapshotPtr>();
        const auto result = args[1].value<TRenderResultPtr>();
        out << qMakePair(quint64(snapshot->serial), result->reduced);
    }
    return out;
}

}  // namespace

class TestPreviewRenderer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qRegisterMetaType<TRenderSnapshotPtr>();
        qRegisterMetaType<TRenderResultPtr>();
    }

    // Three quick commits: the first is in flight and stops, the second never starts,
    // the last is rendered and shown.
    void ThreeQuickCommitsRenderAtMostTheFirstAndTheLast() {
        TSlowRenderer slow;
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        renderer.Submit(Snapshot(1), false);
        QTRY_COMPARE(slow.Started().size(), size_t(1));  // the first is in flight
        renderer.Submit(Snapshot(2), false);
        renderer.Submit(Snapshot(3), false);
        QTRY_VERIFY(renderer.Idle());
        QTRY_COMPARE(rendered.count(), 1);
        QCOMPARE(Shown(rendered), TShown({{3, false}}));
        const auto started = slow.Started();
        QCOMPARE(started.size(), size_t(2));
        QCOMPARE(started.front().first, uint64_t(1));
        QCOMPARE(started.back().first, uint64_t(3));
    }

    // While the hand moves: a quick picture first, the full one behind it; a newer
    // commit takes the full one's place, and the quick picture in flight still comes.
    void AQuickPictureComesFirstAndANewerCommitTakesTheFullOnesPlace() {
        TSlowRenderer slow;
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        renderer.Submit(Snapshot(1), true);
        QTRY_COMPARE(slow.Started().size(), size_t(1));
        renderer.Submit(Snapshot(2), true);
        QTRY_VERIFY(renderer.Idle());
        QTRY_COMPARE(rendered.count(), 3);
        QCOMPARE(Shown(rendered), TShown({{1, true}, {2, true}, {2, false}}));

        rendered.clear();
        renderer.Submit(Snapshot(3), false);  // a single edit: the full picture only
        QTRY_COMPARE(rendered.count(), 1);
        QCOMPARE(Shown(rendered), TShown({{3, false}}));
    }

    // Once a quick render's time is known, one that has only just begun makes way for a
    // newer commit, but only once per quick picture shown: the next one runs to its end.
    void AQuickRenderJustBegunMakesWayOncePerPicture() {
        TSlowRenderer slow;
        slow.bandMs = 100;  // a quick render takes 1 s: 400 ms count as just begun
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        renderer.Submit(Snapshot(1), true);
        QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 5000);  // the quick picture of 1
        renderer.Submit(Snapshot(2), true);                      // stops 1's full render
        QTRY_COMPARE(slow.Started().size(), size_t(3));
        renderer.Submit(Snapshot(3), true);  // 2's quick render has just begun: it makes way
        QTRY_COMPARE(slow.Started().size(), size_t(4));
        renderer.Submit(Snapshot(4), true);  // 3's has just begun too, but runs to its end
        QTRY_VERIFY_WITH_TIMEOUT(renderer.Idle(), 10000);
        QTRY_COMPARE(rendered.count(), 4);
        QCOMPARE(Shown(rendered), TShown({{1, true}, {3, true}, {4, true}, {4, false}}));
    }

    void AFailingRenderIsReported() {
        TSlowRenderer slow;
        slow.fail = true;
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy failed(&renderer, &TPreviewRenderer::Failed);
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        renderer.Submit(Snapshot(1), false);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed[0][0].toString(), QString("out of memory"));
        QCOMPARE(rendered.count(), 0);
    }

    // Another photo opens: nothing of the one left is rendered or shown.
    void CancelStopsTheRenderInFlightAndDropsTheWaitingOne() {
        TSlowRenderer slow;
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        renderer.Submit(Snapshot(1), true);
        QTRY_COMPARE(slow.Started().size(), size_t(1));
        renderer.Cancel();
        QTRY_VERIFY(renderer.Idle());
        QTest::qWait(50);
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(slow.Started().size(), size_t(1));
    }
    // A part of the full-size picture waits behind the snapshots and a newer snapshot
    // drops it; asked for while nothing else renders, it comes with its place.
    void ARegionGivesWayToTheSnapshots() {
        TSlowRenderer slow;
        TPreviewRenderer renderer(nullptr, slow.Fn());
        QSignalSpy rendered(&renderer, &TPreviewRenderer::Rendered);
        QList<QRect> regions;
        connect(&renderer, &TPreviewRenderer::RegionRendered, this,
                [&](TRegionRequestPtr, TRegionResultPtr r, double, QImage painted) {
                    QCOMPARE(painted.size(), QSize(r->picture.Width(), r->picture.Height()));
                    regions << QRect(r->x, r->y, r->picture.Width(), r->picture.Height());
                });
        auto region = [](int x, int y) {
            auto q = std::make_shared<TIERegionRequest>();
            q->original = std::make_shared<TIEBitmap>(100, 80, ie24RGB);
            q->x = x, q->y = y, q->width = 30, q->height = 200;
            return q;
        };
        renderer.Submit(Snapshot(1), false);
        QTRY_COMPARE(slow.Started().size(), size_t(1));
        renderer.SubmitRegion(region(10, 5));
        renderer.Submit(Snapshot(2), false);
        QTRY_VERIFY(renderer.Idle());
        QTRY_COMPARE(rendered.count(), 1);
        QVERIFY(regions.isEmpty());
        renderer.SubmitRegion(region(20, 40));
        QTRY_COMPARE(regions, QList<QRect>{QRect(20, 40, 30, 40)});  // cut to the picture
    }

};

QTEST_MAIN(TestPreviewRenderer)
#include "test_previewrenderer.moc"
