#pragma once
#include "app/kit/DriveView.h"
#include "models/ScopeCsv.h"
#include "models/ScopeRing.h"
#include "models/ScopeTrigger.h"

#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;

namespace tavo {

// The form (its class named so, not Ui::CViewScope: a tavo::Ui would hide the
// other forms' ::Ui).
class Ui_CViewScope;

// A live plot of one drive: the status worker samples the drive back to back
// while the window shows it; the plot redraws on a timer, never per sample,
// so that the user interface stays free for the motion window's Stop.
class CViewScope : public CDriveView {
    Q_OBJECT
public:
    enum class TriggerMode { Auto, Normal, Single };
    static constexpr int kRedrawMs = 40;
    static constexpr int kMaxWindowSeconds = 60;

    explicit CViewScope(QWidget* parent = nullptr);
    ~CViewScope() override;

    QString ViewClass() const override { return QStringLiteral("CViewScope"); }
    void DetachDrive() override;

    // What the window holds and shows; for the tests and the benchmark.
    const std::vector<XScopeSample>& History() const { return m_history; }
    const std::vector<XScopeSample>& Shown() const { return m_shown; }
    std::uint64_t RedrawCount() const { return m_redraws; }
    bool IsPaused() const { return m_paused; }
    bool IsTriggerArmed() const { return m_armed; }
    double SampleRate() const { return m_rate; }
    QCustomPlot* Plot() const { return m_plot; }

    void SetPaused(bool paused);
    void SetWindowSeconds(int seconds);
    void SetTraceShown(ScopeTrace trace, bool shown, bool rightAxis = false);
    void SetFlagShown(unsigned bit, bool shown);
    void SetTrigger(TriggerMode mode, const XScopeTriggerRule& rule, int preTriggerPercent);
    bool SaveCsv(const QString& path, QString* error = nullptr);
    bool SavePng(const QString& path, QString* error = nullptr);
    // Drains the ring and redraws now, as the timer does.
    void Tick();

protected:
    void ShowDrive() override;
    QList<DriveCache> NeededCaches() const override { return {}; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void StartSampling();
    void StopSampling();
    void Drain();
    void CheckTrigger();
    void Redraw();
    void ShowCursor(double x);
    void ReadTriggerForm();
    void UpdateTriggerRule();
    XScopeTriggerRule TriggerRuleOfForm() const;
    void OnExportCsv();
    void OnExportPng();
    void UpdateFlagList();
    void UpdateFlagLanes();
    double Seconds(std::int64_t ns) const { return static_cast<double>(ns - m_t0) / 1e9; }

    std::unique_ptr<Ui_CViewScope> ui;
    QCustomPlot* m_plot = nullptr;
    QCPAxisRect* m_flagRect = nullptr;
    std::array<QCPGraph*, kScopeTraceCount> m_traceGraphs{};
    std::array<QCheckBox*, kScopeTraceCount> m_traceChecks{};
    std::array<QComboBox*, kScopeTraceCount> m_traceAxes{};
    std::vector<unsigned> m_flagBits;
    std::vector<QCPGraph*> m_flagGraphs;
    QCPItemStraightLine* m_cursor = nullptr;

    QTimer m_timer;
    std::shared_ptr<CScopeRing> m_ring;
    std::uint8_t m_scopePortNo = 0;
    std::uint8_t m_scopeSlave = 0;
    std::vector<XScopeSample> m_history;
    std::vector<XScopeSample> m_shown;
    std::vector<XScopeSample> m_chunk;
    std::int64_t m_t0 = 0;
    bool m_haveT0 = false;
    bool m_paused = false;
    bool m_follow = true;
    double m_rate = 0;
    std::uint64_t m_redraws = 0;
    int m_windowSeconds = 10;

    TriggerMode m_mode = TriggerMode::Auto;
    XScopeTriggerRule m_rule;
    int m_prePercent = 20;
    bool m_armed = false;
    std::size_t m_searchFrom = 0;
    std::optional<std::int64_t> m_triggerTime;
    bool m_captureShown = false;
};

} // namespace tavo
