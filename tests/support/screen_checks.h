#pragma once
// Checks of what a screen shows, read from its pixels: how far two captures
// differ, whether each control stands out from what lies behind it and each
// drop-down shows the mark that it opens a list; and whether each field leaves
// room for a whole line of its text.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSize>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "support/test_support.h"

namespace qv::test {

// The share of pixels (0 to 1) in which two images differ; 1 when their sizes differ.
inline double differingPixelShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  qint64 differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) differing += p[col] != q[col];
  }
  return double(differing) / (double(x.width()) * x.height());
}

// Windows left open across a switch to the dark theme against the same windows
// built dark: "name: share" for each whose pixels differ by as much as a stale
// one-pixel rule across it would make (about 0.0015 of a window; 0.0005 is the
// limit). Each switched window is saved as "<name>_after_theme_switch_dark".
inline QStringList staleAfterThemeSwitch(const QList<QWidget*>& switched, const QList<QWidget*>& fresh,
                                         const QStringList& names) {
  constexpr double kStaleShare = 0.0005;
  QStringList stale;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const double differing = differingPixelShare(switched[i]->grab().toImage(), fresh[i]->grab().toImage());
    saveScreen(switched[i], names[i] + QStringLiteral("_after_theme_switch_dark"));
    if (differing >= kStaleShare) stale << names[i] + QStringLiteral(": ") + QString::number(differing);
  }
  return stale;
}

// Relative luminance contrast of two opaque colours (1 to 21).
inline double contrastRatio(QColor a, QColor b) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](QColor c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `rect` in `image` have: what lies behind text and lines.
inline QColor dominantColor(const QImage& image, const QRect& rect) {
  QHash<QRgb, int> counts;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  QRgb best = 0xFF000000u;
  int most = -1;
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return QColor::fromRgb(best);
}

// The strongest contrast of any pixel of `rect` against `background`.
inline double strongestInk(const QImage& image, const QRect& rect, QColor background) {
  double best = 1;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      best = std::max(best, contrastRatio(QColor::fromRgb(image.pixel(x, y)), background));
    }
  }
  return best;
}

// The smallest rectangle of `rect` holding every pixel of `image` that reads at
// `minimum` (3:1) or more against `background`: where text and marks were drawn.
// Empty when nothing stands out.
inline QRect inkBounds(const QImage& image, const QRect& rect, QColor background, double minimum = 3.0) {
  QRect ink;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (contrastRatio(QColor::fromRgb(image.pixel(x, y)), background) >= minimum) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The controls under `root` a trader cannot make out: buttons, fields and
// choices whose text and outline all stay under `minimum` (3:1) against the
// colour behind them, and radio buttons and check boxes whose mark does. Each
// entry names the control and its best contrast.
inline QStringList faintControls(QWidget* root, double minimum = 3.0) {
  QCoreApplication::processEvents();
  const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QStringList faint;
  const auto name = [](QWidget* w) {
    const QString text = w->property("text").toString();
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), text.isEmpty() ? w->accessibleName() : text);
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const bool control =
        qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
    if (!control || !w->isVisibleTo(root) || w->width() < 4 || w->height() < 4) continue;
    if (qobject_cast<QLineEdit*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    const QRect area(w->mapTo(root, QPoint(0, 0)), w->size());
    if (!shot.rect().contains(area.center())) continue;
    const QColor behind = dominantColor(shot, area);
    const double ink = strongestInk(shot, area, behind);
    if (ink < minimum) faint << QStringLiteral("%1: %2").arg(name(w)).arg(ink, 0, 'f', 2);
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
      QStyleOptionButton option;
      option.initFrom(w);
      const bool radio = qobject_cast<QRadioButton*>(w);
      const QRect mark = w->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, w);
      const double markInk = strongestInk(shot, mark.translated(area.topLeft()), behind);
      if (markInk < minimum) faint << QStringLiteral("%1 mark: %2").arg(name(w)).arg(markInk, 0, 'f', 2);
    }
  }
  return faint;
}

// The drop-downs under `root` that look like plain text fields: nothing in the
// place of their arrow, at the field's right end inside its border, reads at
// `minimum` (3:1) or more against the field. Each entry names the drop-down and
// the best contrast there.
inline QStringList dropDownsWithoutArrow(QWidget* root, double minimum = 3.0) {
  QCoreApplication::processEvents();
  QStringList plain;
  for (QComboBox* box : root->findChildren<QComboBox*>()) {
    if (!box->isVisibleTo(root)) continue;
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box)
                            .intersected(box->rect().adjusted(3, 3, -3, -3));
    const QColor field = dominantColor(shot, box->rect().adjusted(3, 3, -3, -3));
    const double ink = arrow.isEmpty() ? 1.0 : strongestInk(shot, arrow, field);
    if (ink < minimum) {
      const QString name = box->objectName().isEmpty() ? box->currentText() : box->objectName();
      plain << QStringLiteral("\"%1\": %2 at the arrow %3,%4 %5x%6")
                   .arg(name)
                   .arg(ink, 0, 'f', 2)
                   .arg(arrow.x())
                   .arg(arrow.y())
                   .arg(arrow.width())
                   .arg(arrow.height());
    }
  }
  return plain;
}

// Rows of the desktop windows a screen is checked at, in both themes: columns
// "window" (QSize) and "dark" (bool), rows named "1400x900 dark".
inline void addDesktopScreenRows() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<bool>("dark");
  for (const bool dark : {false, true}) {
    for (const QSize size : {QSize(1280, 800), QSize(1400, 900), QSize(1920, 1080)}) {
      QTest::newRow(
          qPrintable(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light")))
          << size << dark;
    }
  }
}

// The name of a screen saved in `window` and its theme: "<screen>_1400x900_dark".
inline QString desktopScreenName(const QString& screen, QSize window, bool dark) {
  return QStringLiteral("%1_%2x%3_%4")
      .arg(screen)
      .arg(window.width())
      .arg(window.height())
      .arg(dark ? "dark" : "light");
}

// The one-line fields under `root` shown too short for a line of their text: the
// text area their style leaves inside padding and border is lower than the font's
// height, so the text or placeholder loses its descenders. Each entry names the
// field, its text area's height and the line's.
inline QStringList clippedLineFields(QWidget* root) {
  QStringList clipped;
  for (QLineEdit* field : root->findChildren<QLineEdit*>()) {
    if (!field->isVisibleTo(root)) continue;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QMargins margins = field->textMargins();
    const int textHeight = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).height() -
                           margins.top() - margins.bottom();
    const int line = field->fontMetrics().height();
    if (textHeight < line) {
      const QString name = field->accessibleName().isEmpty() ? field->placeholderText() : field->accessibleName();
      clipped << QStringLiteral("\"%1\": %2 px for a %3 px line").arg(name).arg(textHeight).arg(line);
    }
  }
  return clipped;
}

}  // namespace qv::test
