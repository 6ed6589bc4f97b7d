/*
 * Shapes chart labels into positioned glyph runs and keeps each result under its style,
 * whole-pixel width and string. text() looks an entry up, sends a miss through shape() and
 * layOut(), and stamps the entry with the current frame. timeLabel() is a shortcut from a bar's
 * time to the same entries, which saves formatting the date again. Its map holds bare pointers
 * into the entry map, so beginFrame() must prune the two together. The finished runs already carry
 * their positions, so drawing does no layout.
 */
#include "features/forex/chart/presentation/chart_text_cache.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <atomic>
#include <cmath>

#include "core/theme/app_fonts.h"

namespace qv {

namespace {

struct ChartTextSpec {
  int weight;
  double size;
};

// Indexed by the enum's value, so the rows must stay in the order of ChartTextStyle.
constexpr std::array<ChartTextSpec, kChartTextStyleCount> kChartTextSpecs{{
    {500, 10},    // axisLabel
    {400, 9},     // guideLabel
    {800, 9.5},   // legendTitle
    {700, 9.5},   // legendValue
    {800, 12},    // headerSymbol
    {400, 10},    // headerCaret
    {600, 12},    // headerInterval
    {400, 11},    // headerDetail
    {600, 11},    // headerNotice
    {800, 10},    // tradeLabel
    {600, 10.5},  // priceTag
}};

bool isChartDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

int widthKey(double maxWidth) {
  if (!std::isfinite(maxWidth) || maxWidth >= double(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return int(std::floor(std::max(maxWidth, 0.0)));
}

// Appends `run` to `runs`, joining it to the last run when both use the same face.
void appendChartGlyphRun(std::vector<QGlyphRun>& runs, const QGlyphRun& run) {
  if (!runs.empty() && runs.back().rawFont() == run.rawFont()) {
    QGlyphRun& last = runs.back();
    last.setGlyphIndexes(last.glyphIndexes() + run.glyphIndexes());
    last.setPositions(last.positions() + run.positions());
    return;
  }
  runs.push_back(run);
}

}  // namespace

size_t ChartTextCache::KeyHash::hashOf(ChartTextStyle style, int maxWidth, QStringView text) {
  // Key and KeyView must hash alike here, or a lookup by view would miss the entry stored under
  // the owning string.
  return qHash(text, size_t(style) * 1'000'003u + size_t(unsigned(maxWidth)));
}

ChartTextCache::ChartTextCache() {
  // The faces are measured once below and kept for the cache's life, so the fonts have to be
  // loaded first.
  AppFonts::ensureLoaded();
  for (int i = 0; i < kChartTextStyleCount; ++i) {
    StyleFace& face = faces_[size_t(i)];
    face.font = font(ChartTextStyle(i));
    face.raw = QRawFont::fromFont(face.font);
    const QFontMetricsF metrics(face.font);
    face.ascent = metrics.ascent();
    face.height = metrics.height();
    for (int d = 0; d < 10; ++d) {
      const QChar digit(u'0' + d);
      const QList<quint32> glyphs = face.raw.glyphIndexesForString(QString(digit));
      face.digitGlyphs[size_t(d)] = glyphs.isEmpty() ? 0 : glyphs.first();
      face.digitAdvances[size_t(d)] = metrics.horizontalAdvance(digit);
      // The widest digit sets the cell that every digit of this style gets in layOut().
      face.digitAdvance = std::max(face.digitAdvance, face.digitAdvances[size_t(d)]);
    }
  }
}

QFont ChartTextCache::font(ChartTextStyle style) {
  const ChartTextSpec spec = kChartTextSpecs[size_t(style)];
  return AppFonts::inter(Qt::black, spec.weight, spec.size).font();
}

const ChartShapedText& ChartTextCache::text(ChartTextStyle style, QStringView text, double maxWidth) {
  const int width = widthKey(maxWidth);
  auto found = entries_.find(KeyView{style, width, text});
  if (found == entries_.end()) {
    // Shaped at the rounded width, not the caller's, so the result depends on the key alone
    // whichever caller comes first.
    ChartShapedText shaped = shape(style, text, width == std::numeric_limits<int>::max() ? kUnbounded : width);
    found = entries_.emplace(Key{style, width, text.toString()}, std::move(shaped)).first;
  }
  found->second.lastFrame = frame_;
  return found->second;
}

const ChartShapedText& ChartTextCache::timeLabel(qint64 timeMs, bool dateForm) {
  // Bar starts are whole milliseconds far from the top bit: the form fits in the lowest bit.
  const qint64 key = timeMs * 2 + (dateForm ? 1 : 0);
  if (auto found = timeLabels_.find(key); found != timeLabels_.end()) {
    // A hit here bypasses text(), so it must stamp the entry itself; otherwise a label still on
    // screen would look stale to beginFrame().
    const_cast<ChartShapedText*>(found->second)->lastFrame = frame_;
    return *found->second;
  }
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime();
  const QString label =
      QLocale().toString(local, dateForm ? QStringLiteral("dd MMM yyyy") : QStringLiteral("dd MMM HH:mm"));
  const ChartShapedText& shaped = text(ChartTextStyle::axisLabel, label);
  // Growth of an unordered_map does not move its elements, so this address holds until the entry
  // is erased.
  timeLabels_.emplace(key, &shaped);
  return shaped;
}

void ChartTextCache::beginFrame() {
  ++frame_;
  if (entries_.size() <= kSoftLimit) return;
  // Goes before the erase because any of these pointers may lead to an entry about to go. Labels
  // whose entry survives are linked again through text() without new shaping.
  timeLabels_.clear();
  // At frame 10 an entry last used in frame 8 stays and one from frame 7 goes. Entries in recent
  // use stay even if that leaves the map above the limit.
  std::erase_if(entries_, [this](const auto& entry) { return entry.second.lastFrame + 2 < frame_; });
}

// Splits the text into stretches of digits and of other characters, "1.25" into "1", "." and "25",
// and returns the total advance.
double ChartTextCache::layOut(const StyleFace& face, QStringView text, std::vector<QGlyphRun>& runs) const {
  double x = 0;
  qsizetype start = 0;
  while (start < text.size()) {
    const bool digits = isChartDigit(text[start]);
    qsizetype end = start + 1;
    while (end < text.size() && isChartDigit(text[end]) == digits) ++end;
    if (digits && face.raw.isValid()) {
      QList<quint32> glyphs;
      QList<QPointF> positions;
      for (qsizetype i = start; i < end; ++i) {
        const auto d = size_t(text[i].unicode() - u'0');
        glyphs.append(face.digitGlyphs[d]);
        // Centres the digit in its cell: with a cell of 6 and an advance of 4 it moves right by 1.
        positions.append(QPointF(x + (face.digitAdvance - face.digitAdvances[d]) / 2, face.ascent));
        x += face.digitAdvance;
      }
      QGlyphRun run;
      run.setRawFont(face.raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      appendChartGlyphRun(runs, run);
    } else {
      // Other characters go through the text engine, which also finds fallback
      // fonts for glyphs the typeface lacks (the arrows).
      QTextLayout layout(text.mid(start, end - start).toString(), face.font);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      // Wide enough that a label does not wrap, since just one line is created.
      line.setLineWidth(1e6);
      layout.endLayout();
      for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        // Each layout starts at x = 0, so its glyphs are moved to where the previous stretch
        // ended.
        for (QPointF& p : positions) p.rx() += x;
        run.setPositions(positions);
        appendChartGlyphRun(runs, run);
      }
      x += line.horizontalAdvance();
    }
    start = end;
  }
  return x;
}

ChartShapedText ChartTextCache::shape(ChartTextStyle style, QStringView text, double maxWidth) {
  const StyleFace& face = faces_[size_t(style)];
  ChartShapedText shaped;
  shaped.style = style;
  shaped.ascent = face.ascent;
  double width = layOut(face, text, shaped.runs);
  QString shown = text.toString();
  if (width > maxWidth) {
    static const QString ellipsis = QStringLiteral("\u2026");
    QString cut = shown;
    do {
      // Drops one character per round and measures again with the ellipsis: "Volume", "Volum…",
      // "Volu…". If even the lone "…" is too wide, the result is an empty text of width 0.
      cut.chop(1);
      shown = cut + ellipsis;
      shaped.runs.clear();
      width = layOut(face, shown, shaped.runs);
    } while (!cut.isEmpty() && width > maxWidth);
    if (width > maxWidth) {
      shown.clear();
      shaped.runs.clear();
      width = 0;
    }
  }
  shaped.text = std::move(shown);
  shaped.size = QSizeF(width, face.height);
  static std::atomic<quint64> serials{0};
  // The counter is shared by all caches and its first value is 1, so 0 is left for a text that was
  // not shaped.
  shaped.serial = ++serials;
  ++shaped_;
  return shaped;
}

void ChartTextCache::draw(QPainter& painter, const ChartShapedText& text, QPointF topLeft) {
  for (const QGlyphRun& run : text.runs) painter.drawGlyphRun(topLeft, run);
}

}  // namespace qv
