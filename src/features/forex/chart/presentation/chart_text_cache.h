#pragma once
// Texts the chart paints, shaped once and kept across paints: the layout step
// measures and places them, the render step draws their glyph runs. Digits sit
// on one fixed advance (tabular figures), so a ticking price never shifts.
// A label shaped once is looked up again without allocating; entries unused for
// a few frames are dropped once the cache grows past its bound.

#include <QFont>
#include <QGlyphRun>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

class QPainter;

namespace qv {

enum class ChartTextStyle : quint8 {
  axisLabel,       // price and time labels: 10 px, weight 500
  guideLabel,      // sub-pane guide levels: 9 px
  legendTitle,     // sub-pane short label: 9.5 px, weight 800
  legendValue,     // sub-pane plot values: 9.5 px, weight 700
  headerSymbol,    // 12 px, weight 800
  headerCaret,     // 10 px
  headerInterval,  // 12 px, weight 600
  headerDetail,    // 11 px
  headerNotice,    // 11 px, weight 600
  tradeLabel,      // 10 px, weight 800
  priceTag,        // 10.5 px, weight 600
};
inline constexpr int kChartTextStyleCount = 11;

struct ChartShapedText {
  QString text;  // as shown: cut with "…" when it did not fit its width
  ChartTextStyle style = ChartTextStyle::axisLabel;
  QSizeF size;
  double ascent = 0;
  std::vector<QGlyphRun> runs;  // positioned from the text's top-left corner
  quint64 lastFrame = 0;
  quint64 serial = 0;  // unique to this shaping, in every cache: tells a reused address apart
};

class ChartTextCache {
 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  static constexpr size_t kSoftLimit = 4096;

  ChartTextCache();

  // The shaped text, cut to `maxWidth` when wider. The reference stays valid
  // until the next beginFrame().
  const ChartShapedText& text(ChartTextStyle style, QStringView text, double maxWidth = kUnbounded);
  // The time axis label of a bar: "dd MMM HH:mm" below a day, else "dd MMM yyyy",
  // in local time and the default locale.
  const ChartShapedText& timeLabel(qint64 timeMs, bool dateForm);

  // Starts a frame; drops stale entries when the cache has grown past its bound.
  void beginFrame();
  // Texts shaped so far (each miss shapes once).
  int shapedCount() const { return shaped_; }
  size_t size() const { return entries_.size(); }

  static QFont font(ChartTextStyle style);
  double ascentOf(ChartTextStyle style) const { return faces_[size_t(style)].ascent; }
  static void draw(QPainter& painter, const ChartShapedText& text, QPointF topLeft);

 private:
  struct Key {
    ChartTextStyle style;
    int maxWidth;
    QString text;
  };
  struct KeyView {
    ChartTextStyle style;
    int maxWidth;
    QStringView text;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const Key& k) const { return hashOf(k.style, k.maxWidth, k.text); }
    size_t operator()(const KeyView& k) const { return hashOf(k.style, k.maxWidth, k.text); }
    static size_t hashOf(ChartTextStyle style, int maxWidth, QStringView text);
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.style == b.style && a.maxWidth == b.maxWidth && QStringView(a.text) == QStringView(b.text);
    }
  };
  struct StyleFace {
    QFont font;
    QRawFont raw;
    double ascent = 0;
    double height = 0;
    double digitAdvance = 0;
    std::array<quint32, 10> digitGlyphs{};
    std::array<double, 10> digitAdvances{};
  };

  ChartShapedText shape(ChartTextStyle style, QStringView text, double maxWidth);
  double layOut(const StyleFace& face, QStringView text, std::vector<QGlyphRun>& runs) const;

  std::array<StyleFace, kChartTextStyleCount> faces_;
  std::unordered_map<Key, ChartShapedText, KeyHash, KeyEqual> entries_;
  std::unordered_map<qint64, const ChartShapedText*> timeLabels_;
  quint64 frame_ = 1;
  int shaped_ = 0;
};

}  // namespace qv
