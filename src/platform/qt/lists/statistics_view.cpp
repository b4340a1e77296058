#include "platform/qt/lists/statistics_view.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalStackedBarSeries>
#include <QFont>
#include <QLabel>
#include <QLegend>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "app/worker.h"
#include "lists/readable_text.h"
#include "platform/qt/qt_text.h"

namespace vk {

namespace {

constexpr int kFollowMs = 1000;
constexpr int kCollectMs = 50;
constexpr const char* kViewName = "统计";
// Room for every segment's label: the axis drops the text of a label that
// has less height than its line.
constexpr int kLabelPixels = 11;
constexpr int kPixelsPerBar = 19;

QColor ToQColor(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// A bar's colour: the list's colour of the result; a row no check reached
// shows the list's own white, framed so it stands out from the chart.
Colour BarColour(PlateResult result) { return PlateResultBackground(result).value_or(kWhite); }

QString SegmentLabel(const SegmentCounts& segment, std::size_t restSegments) {
  if (segment.rest) return QString::fromUtf8("其他%1个号段").arg(restSegments);
  return FromGbk(segment.segment) + QString::fromUtf8("‥");
}

// The totals, each result's count on its colour in the text colour that reads there.
QString TotalsHtml(const ResultStatistics& statistics) {
  QString html = QString::fromUtf8("共%1个号牌：").arg(statistics.rows);
  for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
    const Colour back = BarColour(kPlateResultOrder[slot]);
    html += QStringLiteral("&nbsp;<span style=\"background-color:%1;color:%2\">&nbsp;%3 %4&nbsp;</span>")
                .arg(ToQColor(back).name(), ToQColor(ReadableTextColour(kBlack, back)).name(),
                     FromGbk(PlateResultName(kPlateResultOrder[slot])))
                .arg(statistics.totals[slot]);
  }
  return html;
}

}  // namespace

struct StatisticsView::Counting {
  std::mutex mutex;
  std::optional<ResultStatistics> done;  // handed over, not yet shown
  bool running = false;                  // window thread only
};

class StatisticsView::ListWatch : public ListObserver {
 public:
  explicit ListWatch(ListModel& list) : list_(list) { list_.AddObserver(this); }
  ~ListWatch() override { list_.RemoveObserver(this); }
  void ListChanged(const ListChange&) override { changed_ = true; }
  bool TakeChanged() { return changed_.exchange(false); }

 private:
  ListModel& list_;
  std::atomic<bool> changed_{true};  // the first count runs at once
};

StatisticsView::StatisticsView(std::shared_ptr<ListModel> plates, QWidget* parent)
    : QDialog(parent), plates_(std::move(plates)), counting_(std::make_shared<Counting>()),
      watch_(std::make_unique<ListWatch>(*plates_)) {
  setObjectName(QString::fromUtf8(kViewName));
  setWindowTitle(QString::fromUtf8("统计 - 各号段查询结果"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 260 + kPixelsPerBar * int(kShownSegments + 1));

  series_ = new QHorizontalStackedBarSeries;
  for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
    const PlateResult result = kPlateResultOrder[slot];
    auto* set = new QBarSet(FromGbk(PlateResultName(result)));
    set->setObjectName(set->label());
    set->setColor(ToQColor(BarColour(result)));
    set->setBorderColor(QColor(64, 64, 64));
    set->setLabelColor(ToQColor(ReadableTextColour(kBlack, BarColour(result))));
    series_->append(set);
    sets_[slot] = set;
  }
  auto* chart = new QChart;
  chart->setTitle(QString::fromUtf8("各号段的查询结果（可用最多的号段在上）"));
  chart->addSeries(series_);
  segmentAxis_ = new QBarCategoryAxis;
  segmentAxis_->setTitleText(QString::fromUtf8("号段"));
  QFont labels = segmentAxis_->labelsFont();
  labels.setPixelSize(kLabelPixels);
  segmentAxis_->setLabelsFont(labels);
  // The axis would cut a label to "…" even with room beside it; the labels are short.
  segmentAxis_->setTruncateLabels(false);
  countAxis_ = new QValueAxis;
  countAxis_->setTitleText(QString::fromUtf8("号牌数"));
  countAxis_->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(segmentAxis_, Qt::AlignLeft);
  chart->addAxis(countAxis_, Qt::AlignBottom);
  series_->attachAxis(segmentAxis_);
  series_->attachAxis(countAxis_);
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->setAnimationOptions(QChart::NoAnimation);

  chartView_ = new QChartView(chart, this);
  chartView_->setObjectName(QStringLiteral("统计图"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("统计合计"));
  totals_->setTextFormat(Qt::RichText);
  totals_->setText(QString::fromUtf8("正在统计…"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chartView_, 1);
  layout->addWidget(totals_);

  connect(&follow_, &QTimer::timeout, this, &StatisticsView::CountIfChanged);
  connect(&collect_, &QTimer::timeout, this, &StatisticsView::TakeCounts);
  follow_.start(kFollowMs);
  CountIfChanged();
}

StatisticsView::~StatisticsView() = default;

void StatisticsView::CountIfChanged() {
  if (counting_->running || !watch_->TakeChanged()) return;
  counting_->running = true;
  // The thread keeps the list and the hand-over alive; a view closed
  // meanwhile simply never takes what it counted.
  StartThread([plates = plates_, counting = counting_] {
    ResultStatistics statistics = TallyPlateResults(*plates);
    std::lock_guard<std::mutex> lock(counting->mutex);
    counting->done = std::move(statistics);
  });
  collect_.start(kCollectMs);
}

void StatisticsView::TakeCounts() {
  std::optional<ResultStatistics> done;
  {
    std::lock_guard<std::mutex> lock(counting_->mutex);
    done.swap(counting_->done);
  }
  if (!done) return;
  collect_.stop();
  counting_->running = false;
  Show(*done);
}

void StatisticsView::Show(const ResultStatistics& statistics) {
  // Qt draws a horizontal chart's first category at the bottom: the first
  // segment goes last, so the segment with the most available plates is on top.
  QStringList labels;
  std::array<QList<qreal>, kPlateResultOrder.size()> values;
  std::size_t largest = 0;
  for (auto it = statistics.segments.rbegin(); it != statistics.segments.rend(); ++it) {
    labels << SegmentLabel(*it, statistics.restSegments);
    std::size_t sum = 0;
    for (std::size_t slot = 0; slot < values.size(); ++slot) {
      values[slot] << qreal(it->counts[slot]);
      sum += it->counts[slot];
    }
    largest = std::max(largest, sum);
  }
  segmentAxis_->clear();
  segmentAxis_->append(labels);
  for (std::size_t slot = 0; slot < values.size(); ++slot) {
    sets_[slot]->remove(0, sets_[slot]->count());
    sets_[slot]->append(values[slot]);
  }
  countAxis_->setRange(0, std::max<qreal>(1, qreal(largest)));
  countAxis_->applyNiceNumbers();
  totals_->setText(TotalsHtml(statistics));
}

void ShowStatisticsView(QWidget* window, const std::shared_ptr<ListModel>& plates) {
  auto* view = window->findChild<StatisticsView*>(QString::fromUtf8(kViewName), Qt::FindDirectChildrenOnly);
  if (!view) view = new StatisticsView(plates, window);
  view->show();
  view->raise();
  view->activateWindow();
}

}  // namespace vk
