#include "core/theme/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QSet>
#include <utility>

namespace qv {

namespace {

struct LoadedFamily {
  bool inter = false;
  QString family;
};

#ifdef QV_BUNDLED_INTER
// The font files are stored uncompressed in the program: the font database reads
// them where they lie, in the program's mapped file, instead of a heap copy of
// each (about 1.3 MB held for the whole run). A compressed entry is copied out.
int addBundledFont(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid()) return -1;
  if (resource.compressionAlgorithm() != QResource::NoCompression) return QFontDatabase::addApplicationFont(path);
  return QFontDatabase::addApplicationFontFromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
}

// Whether the system's fonts already hold every weight the styles use. Drawing
// then goes to those files whether or not the bundle is registered, so the bundle
// would only cost start-up time (each face is parsed whole) and memory.
bool systemHoldsInter() {
  const QString family = QStringLiteral("Inter");
  // The installed families as they are: hasFamily() would first resolve "Inter"
  // through fontconfig's substitutions (to the default sans where it is missing).
  if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return false;
  QSet<int> weights;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (!QFontDatabase::italic(family, style)) weights.insert(QFontDatabase::weight(family, style));
  }
  for (int weight : {400, 500, 600, 700, 800}) {
    if (!weights.contains(weight)) return false;
  }
  return true;
}
#endif

LoadedFamily load() {
  LoadedFamily result;
#ifdef QV_BUNDLED_INTER
  if (systemHoldsInter()) return {true, QStringLiteral("Inter")};
  for (const char* face : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"}) {
    const int id = addBundledFont(QStringLiteral(":/fonts/Inter-%1.otf").arg(face));
    if (id >= 0 && result.family.isEmpty()) {
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) result.family = families.first();
    }
  }
  result.inter = !result.family.isEmpty();
#endif
  if (result.family.isEmpty()) result.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return result;
}

const LoadedFamily& loaded() {
  // Font registration needs the GUI application; ask again until it exists.
  static std::optional<LoadedFamily> cached;
  if (!cached && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) cached = load();
  static const LoadedFamily none{false, QStringLiteral("Inter")};
  return cached ? *cached : none;
}

#ifdef QV_BUNDLED_INTER
constexpr bool kBundled = true;
#else
constexpr bool kBundled = false;
#endif

// The deferral alive, if any (start-up's, on the interface thread), and what it
// waits for before the database may be read.
bool gDeferred = false;
std::function<void()> gReady;

}  // namespace

AppFonts::Deferral::Deferral(std::function<void()> ready) {
  gDeferred = true;
  gReady = std::move(ready);
}

AppFonts::Deferral::~Deferral() {
  gDeferred = false;
  gReady = {};
}

bool AppFonts::ensureLoaded() {
  if (gDeferred) return kBundled;
  return loaded().inter;
}

void AppFonts::loadBeforeMeasuring() {
  if (auto ready = std::exchange(gReady, {})) ready();
  loaded();
}

QString AppFonts::family() {
#ifdef QV_BUNDLED_INTER
  // The bundle's family, whether the system's files or the bundle's end up drawn
  // (were the bundle ever refused, Qt's substitute for a missing family stands in).
  return QStringLiteral("Inter");
#else
  return loaded().family;
#endif
}

QFont TextStyle::font() const {
  QFont f(AppFonts::family());
  f.setPixelSize(qMax(1, qRound(size)));
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

TextStyle AppFonts::inter(QColor color, int weight, double size, std::optional<double> letterSpacing) {
  return TextStyle{color, weight, size, letterSpacing};
}

TextTheme AppFonts::textTheme(QColor p, QColor s, QColor t) {
  return {displayLarge(p),  displayMedium(p), displaySmall(p), headlineLarge(p), headlineMedium(p),
          headlineSmall(p), titleLarge(p),    titleMedium(p),  titleSmall(s),    bodyLarge(s),
          bodyMedium(s),    bodySmall(t),     labelLarge(p),   labelMedium(s),   labelSmall(t)};
}

TextTheme AppFonts::getInterTextTheme() {
  return textTheme(Qt::black, Qt::black, Qt::black);
}

}  // namespace qv
