// The adaptive debounce rule, driven by a fake timer and a fake clock.
#include <QtTest>
#include <stdexcept>

#include "gui/app/debounce.h"

namespace {

// Records what the debounce asks of its timer: Start sets active and the interval and counts each
// start, so a test can tell a fresh start from a request that only marks work pending.
struct TFakeTimer : TDebounceTimer {
    bool active = false;
    int interval = 0;
    int starts = 0;
    void Start(int ms) override {
        active = true;
        interval = ms;
        ++starts;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
};

}  // namespace

class TestDebounce : public QObject {
    Q_OBJECT
private slots:
    void NextDelayFollowsTheLastRun() {
        // min and max bound the delay, elapsed is how long the work pretends to take, and next is
        // the delay expected after one run.
        struct Case { int min, max, elapsed, next; };
        // Each case fits a next delay of four thirds of the run, kept between min and max: 30 ms
        // gives 40, 9 ms gives 12 and so 15, 600 ms gives 800 and so 250, 300 ms gives 400.
        for (const Case& c : {Case{15, 250, 30, 40}, Case{15, 250, 9, 15}, Case{15, 250, 600, 250},
                              Case{120, 2000, 3000, 2000}, Case{120, 2000, 300, 400}}) {
            TFakeTimer timer;
            int64_t now = 0;
            // The work only moves the fake clock forward by elapsed, so the debounce measures
            // exactly that run time.
            TAdaptiveDebounce d(c.min, c.max, timer, [&] { return now; }, [&] { now += c.elapsed; });
            QCOMPARE(d.Interval(), c.min);
            d.Request(false);
            QCOMPARE(timer.interval, c.min);
            d.TimerFired();
            QCOMPARE(d.Interval(), c.next);
            d.Request(false);
            QCOMPARE(timer.interval, c.next);
            d.Request(true);  // the timer already waits: only pending
            QCOMPARE(timer.starts, 2);
        }
    }

    void RequestsDuringALongRunGiveExactlyOneMore() {
        TFakeTimer timer;
        int64_t now = 0;
        int runs = 0;
        // The work lambda needs the debounce it belongs to, so it reaches it through this pointer,
        // filled in once d exists.
        TAdaptiveDebounce* self = nullptr;
        TAdaptiveDebounce d(15, 250, timer, [&] { return now; }, [&] {
            ++runs;
            now += 500;
            if (runs == 1)
                for (int i = 0; i < 3; ++i) self->Request(false);
        });
        self = &d;
        d.Request(true);
        // An immediate request on an idle timer starts it at 1 ms instead of at the current
        // interval.
        QCOMPARE(timer.interval, 1);
        d.TimerFired();
        QCOMPARE(runs, 1);
        QVERIFY(timer.active);  // one further run is scheduled
        QVERIFY(!d.Pending());
        d.TimerFired();
        QCOMPARE(runs, 2);
        QVERIFY(!timer.active);
        QVERIFY(!d.Pending());
    }

    void FailedWorkResetsTheStateAndPropagates() {
        TFakeTimer timer;
        int64_t now = 0;
        bool completed = false;
        TAdaptiveDebounce d(15, 250, timer, [&] { return now; }, [&] {
            now += 90;
            throw std::runtime_error("decode failed");
        });
        d.OnCompleted = [&] { completed = true; };
        d.Request(false);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, d.TimerFired());
        QVERIFY(!d.InProgress());
        QVERIFY(!completed);
        // The interval still follows the failed run: 90 ms times four thirds is 120.
        QCOMPARE(d.Interval(), 120);
        d.Request(false);
        QVERIFY(timer.active);
    }

    // Work that ends later (a decode on a worker): in progress until it calls done;
    // requests meanwhile give one more run, and the delay follows the whole run.
    void WorkThatEndsLaterIsInProgressUntilItSaysSo() {
        TFakeTimer timer;
        int64_t now = 0;
        int runs = 0, completed = 0;
        TAdaptiveDebounce::TDone done;
        // The synchronous work does nothing here; SetAsyncWork supplies the run, which ends only
        // when the stored done is called.
        TAdaptiveDebounce d(120, 2000, timer, [&] { return now; }, [] {});
        d.SetAsyncWork([&](TAdaptiveDebounce::TDone end) {
            ++runs;
            done = std::move(end);
        });
        d.OnCompleted = [&] { ++completed; };
        d.Request(false);
        d.TimerFired();
        QVERIFY(d.InProgress());
        QVERIFY(!timer.active);
        d.Request(false);
        d.Request(false);
        QVERIFY(d.Pending());
        QVERIFY(!timer.active);  // nothing starts while the decode runs
        now += 300;
        done();
        QVERIFY(!d.InProgress());
        QCOMPARE(completed, 1);
        // The delay counts the whole run until done, 300 ms, which gives 400.
        QCOMPARE(d.Interval(), 400);
        QVERIFY(timer.active);  // exactly one more
        QCOMPARE(timer.interval, 400);
        d.TimerFired();
        QCOMPARE(runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestDebounce)
#include "test_debounce.moc"
