#pragma once

// A box controller over the fake platform, with windows that only record what is done to them.

#include "BoxFixture.h"
#include "box/BoxController.h"

#include <string>
#include <vector>

namespace brixol {

struct Event {
    std::string what;
    double at;
    friend bool operator==(const Event&, const Event&) = default;
};

class FakeBoxSurface final : public BoxSurface {
public:
    FakeBoxSurface(std::vector<Event>& log, FakeClock& clock, std::string name, Size size)
        : log_(log), clock_(clock), name_(std::move(name)), size_(size)
    {}
    Size fittingSize() const override { return size_; }
    void setFrame(const Rect& f) override { frame = f; }
    void setAlpha(double a) override { alpha = a; }
    void orderFront() override
    {
        visible = true;
        note("front");
    }
    void orderOut() override
    {
        visible = false;
        key = false;
        note("out");
    }
    bool isVisible() const override { return visible; }
    bool makeKey() override
    {
        key = true;
        note("key");
        return true;
    }
    void resignKey() override
    {
        key = false;
        note("resign");
    }
    // The view's clear margin is 36 points.
    Rect card() const override { return {frame.x + 36, frame.y + 36, frame.width - 72, frame.height - 72}; }

    Rect frame;
    double alpha = 0;
    bool visible = false;
    bool key = false;

private:
    void note(const std::string& what) { log_.push_back({name_ + "." + what, clock_.t}); }
    std::vector<Event>& log_;
    FakeClock& clock_;
    std::string name_;
    Size size_;
};

class BoxPanelFixture : public BoxFixture {
public:
    static constexpr Size panelSize{542, 560};
    static constexpr Size toastSize{390, 126};

    BoxController& controller()
    {
        if (!store)
            make();
        box = std::make_unique<BoxController>(
            BoxController::Services{*fp.scheduler, *fp.screens, *fp.input, fp.buttonWatch, *fp.fileReveal, *store,
                                    settings},
            BoxController::Hooks{[this] {
                                     log.push_back({"paste", fp.clock->t});
                                 },
                                 [this](const QString& symbol, const QString& title, const QString& subtitle) {
                                     notices.push_back({symbol, title, subtitle});
                                 },
                                 copyText},
            [this](BoxController&) {
                auto s = std::make_unique<FakeBoxSurface>(log, *fp.clock, "panel", panelSize);
                panel = s.get();
                return s;
            },
            [this](BoxController&) {
                auto s = std::make_unique<FakeBoxSurface>(log, *fp.clock, "toast", toastSize);
                toast = s.get();
                return s;
            });
        return *box;
    }

    // Opens the box and lets its "shown" arrive.
    void open()
    {
        box->show();
        fp.scheduler->runPending();
    }

    std::vector<Event> log;
    std::vector<QStringList> notices;
    std::function<void(const QString&)> copyText;
    std::unique_ptr<BoxController> box;
    FakeBoxSurface* panel = nullptr;
    FakeBoxSurface* toast = nullptr;
};

} // namespace brixol
