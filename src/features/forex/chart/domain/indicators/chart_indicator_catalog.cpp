/*
 * Builds one constant table of chart studies and answers lookups on it by id, by entry or by a
 * copy of an entry. Each study is added with its spec, its plot templates and its kernel, which
 * sit at the same index in three parallel containers. The table is created by the first call that
 * needs it and shared by later ones, so pointers to its entries stay valid. It also decides which
 * saved ids are still known and which of them take a lower pane.
 */
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"

#include <QHash>
#include <QSet>
#include <initializer_list>
#include <vector>

#include "core/storage/preferences_store.h"
#include "features/forex/chart/domain/indicators/indicator_engine.h"
#include "features/forex/chart/domain/indicators/indicator_studies.h"

namespace qv {

namespace {

using Category = ChartIndicatorCategory;
using Pane = ChartIndicatorPane;
using Style = ChartPlotStyle;
using studies::Plots;
using W = IndicatorWorkspace;

struct PlotDef {
  const char* label;
  // Written as 0xAARRGGBB; add() converts with fromRgba, which keeps the alpha byte, so FF in
  // front means opaque.
  QRgb color;
  // Fields are filled by position, so an entry that sets its own width must name its style first,
  // even for a plain line.
  Style style = Style::line;
  double width = ChartIndicatorPlot::kDefaultStrokeWidth;
};

struct Catalog {
  QList<ChartIndicatorSpec> all;
  // An index found in `all` is used directly here and in `kernels`, so the three must grow
  // together and never be sorted or trimmed alone.
  std::vector<QList<ChartIndicatorPlot>> plots;  // parallel to `all`
  std::vector<studies::Kernel> kernels;
  QHash<QString, qsizetype> byId;

  // Appends one study to the containers, with its plots in drawing order. Bounds left out stay
  // empty. Ids must be unique: inserting the same id again would redirect the lookup to the later
  // entry.
  void add(const char* id, const char* title, const char* shortLabel, Category category, Pane pane,
           studies::Kernel kernel, std::initializer_list<PlotDef> plotDefs, std::optional<double> fixedMin = {},
           std::optional<double> fixedMax = {}, QList<double> levels = {}) {
    ChartIndicatorSpec spec{.id = QString::fromLatin1(id),
                            .title = QString::fromUtf8(title),
                            .shortLabel = QString::fromUtf8(shortLabel),
                            .category = category,
                            .pane = pane,
                            .compute = {},
                            .fixedMin = fixedMin,
                            .fixedMax = fixedMax,
                            .levels = std::move(levels)};
    // The compute function keeps its own copy of the id, not a pointer to `spec`, because `spec`
    // is moved into the list below and the list may move its entries as it grows.
    const QString specId = spec.id;
    // The entry is looked up when the function runs, not when it is made; a lookup at this point
    // would re-enter the catalogue's own initialisation. The result can be dereferenced because
    // the id is registered together with this entry.
    spec.compute = [specId](ChartCandles candles) {
      return IndicatorEngine::computeFresh(*ChartIndicatorCatalog::byId(specId), candles);
    };
    QList<ChartIndicatorPlot> templates;
    for (const auto& d : plotDefs)
      templates.push_back({.label = QString::fromUtf8(d.label),
                           .values = {},
                           .color = QColor::fromRgba(d.color),
                           .style = d.style,
                           .strokeWidth = d.width});
    // Must come before the push: the current size is the index the entry is about to get, 0 for
    // the first study, and the move below leaves spec.id unspecified.
    byId.insert(spec.id, all.size());
    all.push_back(std::move(spec));
    plots.push_back(std::move(templates));
    kernels.push_back(kernel);
  }
};

// The period is pasted into the body as a literal, so the lambda captures nothing and each period
// becomes a kernel of its own.
#define QV_SMA(n) [](W& w) -> Plots { return {w.sma(w.close(), n)}; }
#define QV_EMA(n) [](W& w) -> Plots { return {w.ema(w.close(), n)}; }
#define QV_RSI(n) [](W& w) -> Plots { return {w.rsi(w.close(), n)}; }

Catalog build() {
  constexpr auto MA = Category::movingAverages;
  constexpr auto TR = Category::trend;
  constexpr auto VL = Category::volatility;
  constexpr auto ST = Category::structure;
  constexpr auto OS = Category::oscillators;
  constexpr auto VO = Category::volume;
  constexpr auto O = Pane::overlay;
  constexpr auto S = Pane::subpane;
  constexpr auto dashed = Style::dashed;
  constexpr auto dots = Style::dots;
  constexpr auto histogram = Style::histogram;
  // Levels are the last argument, so a study with levels but a free scale passes this for both
  // bounds to reach them.
  const std::optional<double> none;

  Catalog c;
  // Overlays come first, beginning with the moving averages. The id is what gets saved for an
  // active study, so changing one makes loading drop it from stored sets; titles and labels can
  // change without that effect.
  c.add("sma-5", "SMA 5 (Simple Moving Average)", "SMA 5", MA, O, QV_SMA(5), {{"SMA 5", 0xFF67E8F9}});
  c.add("ema-5", "EMA 5 (Exponential Moving Average)", "EMA 5", MA, O, QV_EMA(5), {{"EMA 5", 0xFF7DD3FC}});
  c.add("ema-8", "EMA 8 (Exponential Moving Average)", "EMA 8", MA, O, QV_EMA(8), {{"EMA 8", 0xFF38BDF8}});
  c.add("ema-9", "EMA 9 (Exponential Moving Average)", "EMA 9", MA, O, QV_EMA(9), {{"EMA 9", 0xFF38BDF8}});
  c.add("ema-12", "EMA 12 (Exponential Moving Average)", "EMA 12", MA, O, QV_EMA(12), {{"EMA 12", 0xFF0EA5E9}});
  c.add("ema-20", "EMA 20 (Exponential Moving Average)", "EMA 20", MA, O, QV_EMA(20), {{"EMA 20", 0xFF1A73E8}});
  c.add("ema-21", "EMA 21 (Exponential Moving Average)", "EMA 21", MA, O, QV_EMA(21), {{"EMA 21", 0xFF3B82F6}});
  c.add("ema-26", "EMA 26 (Exponential Moving Average)", "EMA 26", MA, O, QV_EMA(26), {{"EMA 26", 0xFF6366F1}});
  c.add("ema-50", "EMA 50 (Exponential Moving Average)", "EMA 50", MA, O, QV_EMA(50), {{"EMA 50", 0xFFF59E0B}});
  c.add("ema-100", "EMA 100 (Exponential Moving Average)", "EMA 100", MA, O, QV_EMA(100), {{"EMA 100", 0xFFA855F7}});
  c.add("ema-200", "EMA 200 (Exponential Moving Average)", "EMA 200", MA, O, QV_EMA(200),
        {{"EMA 200", 0xFFEC4899, Style::line, 1.6}});
  c.add("sma-10", "SMA 10 (Simple Moving Average)", "SMA 10", MA, O, QV_SMA(10), {{"SMA 10", 0xFF22D3EE}});
  c.add("sma-20", "SMA 20 (Simple Moving Average)", "SMA 20", MA, O, QV_SMA(20), {{"SMA 20", 0xFF10B981}});
  c.add("sma-50", "SMA 50 (Simple Moving Average)", "SMA 50", MA, O, QV_SMA(50), {{"SMA 50", 0xFFF97316}});
  c.add("sma-100", "SMA 100 (Simple Moving Average)", "SMA 100", MA, O, QV_SMA(100), {{"SMA 100", 0xFF8B5CF6}});
  c.add("sma-200", "SMA 200 (Simple Moving Average)", "SMA 200", MA, O, QV_SMA(200),
        {{"SMA 200", 0xFFEF4444, Style::line, 1.6}});
  c.add("wma-20", "WMA 20 (Weighted Moving Average)", "WMA 20", MA, O,
        [](W& w) -> Plots { return {w.wma(w.close(), 20)}; }, {{"WMA 20", 0xFF14B8A6}});
  c.add("dema-21", "DEMA 21 (Double Exponential MA)", "DEMA 21", MA, O, studies::dema, {{"DEMA 21", 0xFF06B6D4}});
  c.add("tema-21", "TEMA 21 (Triple Exponential MA)", "TEMA 21", MA, O, studies::tema, {{"TEMA 21", 0xFF6366F1}});
  c.add("hma-21", "HMA 21 (Hull Moving Average)", "HMA 21", MA, O, [](W& w) -> Plots { return {w.hma(w.close())}; },
        {{"HMA 21", 0xFF34D399}});
  c.add("smma-14", "SMMA 14 (Smoothed Moving Average)", "SMMA 14", MA, O,
        [](W& w) -> Plots { return {w.rma(w.close(), 14)}; }, {{"SMMA 14", 0xFFFBBF24}});
  c.add("vwma-20", "VWMA 20 (Volume Weighted MA)", "VWMA 20", MA, O, [](W& w) -> Plots { return {w.vwma()}; },
        {{"VWMA 20", 0xFF60A5FA}});
  c.add("kama-10", "KAMA 10 (Kaufman Adaptive MA)", "KAMA 10", MA, O, [](W& w) -> Plots { return {w.kama(w.close())}; },
        {{"KAMA 10", 0xFFF472B6}});
  c.add("zlema-20", "ZLEMA 20 (Zero-Lag EMA)", "ZLEMA 20", MA, O, [](W& w) -> Plots { return {w.zlema(w.close())}; },
        {{"ZLEMA 20", 0xFF2DD4BF}});
  c.add("lsma-25", "LSMA 25 (Least Squares MA)", "LSMA 25", MA, O, [](W& w) -> Plots { return {w.linreg(w.close())}; },
        {{"LSMA 25", 0xFFC084FC}});
  // One kernel supplies all five lines, so the ribbon is switched on as a single study. Strokes
  // widen from 1.0 to 1.2 as the periods grow, which helps tell slow lines from fast ones.
  c.add("ema-ribbon", "EMA Ribbon (8, 13, 21, 34, 55)", "EMA Ribbon", MA, O, studies::emaRibbon,
        {{"EMA 8", 0xFF38BDF8, Style::line, 1.0},
         {"EMA 13", 0xFF22D3EE, Style::line, 1.0},
         {"EMA 21", 0xFF34D399, Style::line, 1.1},
         {"EMA 34", 0xFFFBBF24, Style::line, 1.1},
         {"EMA 55", 0xFFF87171, Style::line, 1.2}});
  c.add("supertrend", "SuperTrend (10, 3.0)", "SuperTrend", TR, O, [](W& w) -> Plots { return {w.supertrend()}; },
        {{"SuperTrend", 0xFF10B981, Style::line, 1.5}});
  c.add("psar", "Parabolic SAR (0.02, 0.20)", "PSAR", TR, O, [](W& w) -> Plots { return {w.psar()}; },
        {{"PSAR", 0xFFFBBF24, dots}});
  c.add(
      "ichimoku", "Ichimoku Cloud (9, 26, 52)", "Ichimoku", TR, O, studies::ichimoku,
      {{"Tenkan", 0xFF38BDF8}, {"Kijun", 0xFFEF4444}, {"Span A", 0xFF10B981, dashed}, {"Span B", 0xFFF59E0B, dashed}});
  c.add("alligator", "Williams Alligator (13, 8, 5)", "Alligator", TR, O, studies::alligator,
        {{"Jaw 13", 0xFF3B82F6}, {"Teeth 8", 0xFFEF4444}, {"Lips 5", 0xFF10B981}});
  c.add("ssl-channel", "SSL Channel (10)", "SSL", TR, O, studies::sslChannel,
        {{"SSL High", 0xFF10B981}, {"SSL Low", 0xFFEF4444}});
  c.add("chandelier", "Chandelier Exit (22, 3.0)", "Chandelier", TR, O, studies::chandelier,
        {{"Chandelier", 0xFFF97316}});
  c.add("bb-20", "Bollinger Bands (20, 2.0)", "BB 20", VL, O, studies::bollinger,
        {{"BB Upper", 0xFF60A5FA, dashed}, {"BB Basis", 0xFFF59E0B}, {"BB Lower", 0xFF60A5FA, dashed}});
  c.add("keltner-20", "Keltner Channels (20, 2.0)", "Keltner", VL, O, studies::keltner,
        {{"KC Upper", 0xFFA855F7, dashed}, {"KC Mid", 0xFFA855F7}, {"KC Lower", 0xFFA855F7, dashed}});
  c.add("donchian-20", "Donchian Channels (20)", "Donchian", VL, O, studies::donchian,
        {{"DC High", 0xFF14B8A6}, {"DC Mid", 0xFF14B8A6, dashed}, {"DC Low", 0xFF14B8A6}});
  c.add("envelopes-20", "MA Envelopes (20, 0.25%)", "Envelopes", VL, O, studies::envelopes,
        {{"Env Up", 0xFF38BDF8, dashed}, {"Env Low", 0xFFF43F5E, dashed}});
  c.add("atr-bands", "ATR Bands (14, 1.5)", "ATR Bands", VL, O, studies::atrBands,
        {{"ATR Upper", 0xFF22D3EE, dashed}, {"ATR Lower", 0xFF22D3EE, dashed}});
  c.add("vwap", "VWAP (Session Volume Weighted Avg Price)", "VWAP", ST, O, studies::vwap,
        {{"VWAP", 0xFFEAB308, Style::line, 1.5}});
  c.add("pivots", "Pivot Points (Classic P / R1 / S1)", "Pivots", ST, O, studies::pivots,
        {{"R1", 0xFFEF4444, dashed}, {"Pivot", 0xFFF59E0B, dashed}, {"S1", 0xFF10B981, dashed}});
  c.add("auto-fib", "Auto Fibonacci Retracement (38.2% / 50% / 61.8%)", "Auto Fib", ST, O, studies::autoFib,
        {{"Fib 38.2%", 0xFF38BDF8, dashed}, {"Fib 50.0%", 0xFFFBBF24, dashed}, {"Fib 61.8%", 0xFFA855F7, dashed}});
  c.add("sr-zones", "Support & Resistance Channels (30)", "S/R Levels", ST, O, studies::srZones,
        {{"Resistance", 0xFFEF4444, dashed}, {"Support", 0xFF10B981, dashed}});

  // From here on the studies use a lower pane and count towards kMaxSubpanes. An RSI cannot leave
  // 0 to 100, so both bounds are fixed; 30, 50 and 70 are its guide levels.
  c.add("rsi-14", "RSI 14 (Relative Strength Index)", "RSI 14", OS, S, QV_RSI(14), {{"RSI 14", 0xFF38BDF8}}, 0, 100,
        {30, 50, 70});
  // The histogram is listed first so that the two lines are drawn over its bars. A difference of
  // averages has no natural limits, hence the free scale with only a zero level.
  c.add("macd", "MACD (12, 26, 9)", "MACD", OS, S, studies::macd,
        {{"Hist", 0xFF64748B, histogram}, {"MACD", 0xFF38BDF8}, {"Signal", 0xFFF97316}}, none, none, {0});
  c.add("stoch", "Stochastic Oscillator (14, 3)", "Stoch", OS, S, studies::stoch,
        {{"%K", 0xFF38BDF8}, {"%D", 0xFFF97316}}, 0, 100, {20, 80});
  c.add("stoch-rsi", "Stochastic RSI (14, 14, 3)", "StochRSI", OS, S, studies::stochRsi,
        {{"StochRSI", 0xFFA855F7}, {"Signal", 0xFFFBBF24}}, 0, 100, {20, 80});
  c.add("cci-20", "CCI 20 (Commodity Channel Index)", "CCI 20", OS, S, studies::cci, {{"CCI 20", 0xFF14B8A6}}, none,
        none, {-100, 0, 100});
  // This scale runs from -100 to 0, so the level -20 sits where 80 would on a scale from 0 to 100.
  c.add("willr-14", "Williams %R (14)", "Will %R", OS, S, studies::willr, {{"Will %R", 0xFFF43F5E}}, -100, 0,
        {-80, -20});
  c.add("momentum-10", "Momentum (10)", "MOM 10", OS, S, studies::momentum, {{"MOM 10", 0xFF22D3EE}}, none, none, {0});
  c.add("roc-12", "ROC 12 (Rate of Change %)", "ROC 12", OS, S, studies::roc, {{"ROC 12", 0xFF10B981}}, none, none,
        {0});
  c.add("awesome", "Awesome Oscillator (AO)", "AO", OS, S, studies::awesome, {{"AO", 0xFF10B981, histogram}}, none,
        none, {0});
  c.add("adx-14", "ADX / DMI (Average Directional Index 14)", "ADX 14", OS, S, studies::adx,
        {{"ADX", 0xFFFBBF24}, {"+DI", 0xFF10B981}, {"-DI", 0xFFEF4444}}, 0, 100, {25});
  c.add("rsi-7", "RSI 7 (Fast Relative Strength Index)", "RSI 7", OS, S, QV_RSI(7), {{"RSI 7", 0xFF22D3EE}}, 0, 100,
        {30, 50, 70});
  c.add("rsi-21", "RSI 21 (Slow Relative Strength Index)", "RSI 21", OS, S, QV_RSI(21), {{"RSI 21", 0xFF818CF8}}, 0,
        100, {30, 50, 70});
  c.add("aroon-14", "Aroon Up / Down (14)", "Aroon 14", OS, S, studies::aroon,
        {{"Aroon Up", 0xFF10B981}, {"Aroon Down", 0xFFEF4444}}, 0, 100, {30, 70});
  c.add("trix-15", "TRIX (15)", "TRIX 15", OS, S, studies::trix, {{"TRIX", 0xFFF59E0B}}, none, none, {0});
  c.add("dpo-20", "DPO 20 (Detrended Price Oscillator)", "DPO 20", OS, S, studies::dpo, {{"DPO 20", 0xFF38BDF8}}, none,
        none, {0});
  // A candle's body divided by its range cannot leave -1 to 1: open 1.10, high 1.13, low 1.09 and
  // close 1.12 give 0.5.
  c.add("bop", "BOP (Balance of Power)", "BOP", OS, S, studies::bop, {{"BOP", 0xFFA855F7, histogram}}, -1, 1, {0});
  c.add("elder-ray", "Elder Ray (Bull / Bear Power 13)", "Elder Ray", OS, S, studies::elderRay,
        {{"Bull", 0xFF10B981}, {"Bear", 0xFFEF4444}}, none, none, {0});
  c.add("chop-14", "Choppiness Index (14)", "CHOP 14", OS, S, studies::chop, {{"CHOP 14", 0xFFFBBF24}}, 0, 100,
        {38.2, 61.8});
  // No fixed bounds, because a close outside the bands gives a value below 0 or above 1. The
  // levels mark the lower band, the basis and the upper band. The category is the same as for
  // bb-20, but only the pane counts towards the lower-pane limit.
  c.add("bb-pctb", "Bollinger %B (20, 2.0)", "BB %B", VL, S, studies::bbPercentB, {{"%B", 0xFF38BDF8}}, none, none,
        {0, 0.5, 1});
  c.add("bb-width", "Bollinger BandWidth (20, 2.0)", "BB Width", VL, S, studies::bbWidth, {{"BB Width %", 0xFFA855F7}});
  c.add("atr-14", "ATR 14 (Average True Range)", "ATR 14", VO, S, [](W& w) -> Plots { return {w.atr(14)}; },
        {{"ATR 14", 0xFFF59E0B}});
  c.add("natr-14", "NATR 14 (Normalized ATR %)", "NATR 14", VO, S, studies::natr, {{"NATR %", 0xFFF97316}});
  c.add("cmf-20", "CMF 20 (Chaikin Money Flow)", "CMF 20", VO, S, studies::cmf, {{"CMF 20", 0xFF14B8A6}}, -1, 1, {0});
  c.add("force-13", "Force Index (13)", "Force 13", VO, S, studies::force, {{"FI 13", 0xFFEC4899}}, none, none, {0});
  c.add("mfi-14", "MFI 14 (Money Flow Index)", "MFI 14", VO, S, [](W& w) -> Plots { return {w.rsi(w.typical(), 14)}; },
        {{"MFI 14", 0xFF10B981}}, 0, 100, {20, 80});
  // A running total depends on where the series starts, so it has neither bounds nor levels.
  c.add("obv", "OBV (On-Balance Volume)", "OBV", VO, S, studies::obv, {{"OBV", 0xFF38BDF8}});
  c.add("vol-bars", "Volume Histogram + MA 20", "Volume", VO, S, studies::volumeBars,
        {{"Volume", 0xFF38BDF8, histogram}, {"Vol MA", 0xFFF59E0B}});
  return c;
}

#undef QV_SMA
#undef QV_EMA
#undef QV_RSI

const Catalog& catalog() {
  // Initialised once, even if several threads make the first call together, and constant
  // afterwards, which is why references into it can be handed out.
  static const Catalog instance = build();
  return instance;
}

// The catalogue position of an entry; a copy of an entry is found by its id.
qsizetype indexOf(const ChartIndicatorSpec& spec) {
  const auto& c = catalog();
  // std::less also orders pointers to unrelated objects, where the built-in operator leaves the
  // result unspecified; `spec` may be a copy outside the list.
  const std::less<const ChartIndicatorSpec*> before;
  const auto* first = c.all.constData();
  if (!before(&spec, first) && before(&spec, first + c.all.size())) return &spec - first;
  // A copy resolves by its id; an id outside the catalogue gives -1, which callers must test
  // before indexing.
  return c.byId.value(spec.id, -1);
}

}  // namespace

const QList<ChartIndicatorSpec>& ChartIndicatorCatalog::all() {
  return catalog().all;
}

const ChartIndicatorSpec* ChartIndicatorCatalog::byId(const QString& id) {
  const auto& c = catalog();
  const auto it = c.byId.constFind(id);
  // The pointer leads to the catalogue's own entry, so callers may keep it but do not own it.
  return it == c.byId.cend() ? nullptr : &c.all[*it];
}

const QList<ChartIndicatorPlot>& ChartIndicatorCatalog::plotTemplates(const ChartIndicatorSpec& spec) {
  // One shared empty list, so that an unknown spec can be answered with a reference that outlives
  // the call.
  static const QList<ChartIndicatorPlot> none;
  const auto index = indexOf(spec);
  return index < 0 ? none : catalog().plots[static_cast<size_t>(index)];
}

QStringList ChartIndicatorCatalog::loadSavedIndicatorIds(const PreferencesStore& store) {
  QStringList ids;
  const auto stored = store.getStringList(kActiveIndicatorsKey);  // none for a value of another type
  if (!stored) return ids;
  // Repeats are dropped before the limit applies, so they use up no pane: rsi-14, rsi-14, macd,
  // stoch, cci-20 becomes rsi-14, macd, stoch.
  for (const auto& id : *stored)
    if (byId(id) && !ids.contains(id)) ids.push_back(id);
  return withinSubpaneLimit(ids);
}

QStringList ChartIndicatorCatalog::withinSubpaneLimit(const QStringList& ids) {
  QStringList kept;
  int lower = 0;
  for (const QString& id : ids) {
    const ChartIndicatorSpec* spec = byId(id);
    // Only known lower studies are counted, so unknown ids and later overlays pass through: of
    // macd, stoch, cci-20, bop and ema-20, only bop is dropped.
    if (spec && spec->pane == ChartIndicatorPane::subpane && ++lower > kMaxSubpanes) continue;
    kept.push_back(id);
  }
  return kept;
}

void ChartIndicatorCatalog::saveIndicatorIds(PreferencesStore& store, const QStringList& ids) {
  store.setStringList(kActiveIndicatorsKey, ids);  // a failed write leaves the caller's set as it is
}

// Defined here because the kernels are reachable only through the unnamed namespace above. A spec
// outside the catalogue gives null, so the result needs a test before it is called.
studies::Kernel studies::kernelFor(const ChartIndicatorSpec& spec) {
  const auto index = indexOf(spec);
  return index < 0 ? nullptr : catalog().kernels[static_cast<size_t>(index)];
}

}  // namespace qv
