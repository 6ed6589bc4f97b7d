/*
 * Draws named vector icons, alone, on a filled badge or as a small widget. paintSupportIcon looks
 * the name up in a table of drawing functions, maps their shared grid onto the target box and
 * passes the colour in as the painter's brush; names not in the table go to QvIcons. Filled glyphs
 * use that brush as it is, while stroked ones turn it into a pen first. The painter's state is
 * saved around each glyph, so the drawing functions may change pen and brush freely.
 */
#include "features/support/presentation/widgets/support_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"

namespace qv {

namespace {

// Glyphs are drawn on a 24 x 24 grid scaled into the box.
void drawSupportAgent(QPainter& p) {
  p.drawEllipse(QPointF(12, 10), 4.5, 4.5);
  QPainterPath body;
  body.moveTo(4, 22);
  body.cubicTo(4, 16.5, 20, 16.5, 20, 22);
  body.closeSubpath();
  p.drawPath(body);
  // The headset: a band over the head with an ear piece each side and a microphone.
  QPen band(p.brush().color(), 1.8, Qt::SolidLine, Qt::RoundCap);
  // The band and microphone need a pen and no fill; restoring afterwards brings back the plain
  // fill for the ear pieces.
  p.save();
  p.setPen(band);
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
  // the upper half. It ends at x = 5 and 19, the middles of the two ear pieces.
  p.drawArc(QRectF(5, 2.5, 14, 14), 0 * 16, 180 * 16);
  QPainterPath mic;
  mic.moveTo(18.5, 11);
  mic.quadTo(18.5, 15.5, 13.5, 15.5);
  p.drawPath(mic);
  p.restore();
  p.drawRoundedRect(QRectF(3.5, 8, 3, 5), 1.2, 1.2);
  p.drawRoundedRect(QRectF(17.5, 8, 3, 5), 1.2, 1.2);
}

void drawRobot(QPainter& p) {
  QPainterPath head;
  head.addRoundedRect(QRectF(4, 7, 16, 13), 3, 3);
  head.addEllipse(QPointF(9, 13), 1.8, 1.8);
  head.addEllipse(QPointF(15, 13), 1.8, 1.8);
  // The eyes lie inside the head in the same path, so odd-even filling leaves them as holes and
  // the background shows through.
  head.setFillRule(Qt::OddEvenFill);
  p.drawPath(head);
  // The antenna's stem ends at y = 7, where the head begins; the ears below meet its sides at x =
  // 4 and 20 in the same way.
  p.drawRect(QRectF(11.2, 3.5, 1.6, 3.5));
  p.drawEllipse(QPointF(12, 3), 1.6, 1.6);
  p.drawRect(QRectF(1.5, 11, 2.5, 5));
  p.drawRect(QRectF(20, 11, 2.5, 5));
}

void drawSend(QPainter& p) {
  QPainterPath plane;
  plane.moveTo(3, 21);
  plane.lineTo(22, 12);
  plane.lineTo(3, 3);
  // These three points cut a notch into the left edge, reaching in to x = 15, which gives the
  // plane its fold.
  plane.lineTo(3, 10);
  plane.lineTo(15, 12);
  plane.lineTo(3, 14);
  plane.closeSubpath();
  p.drawPath(plane);
}

void drawArrowBack(QPainter& p) {
  // The pen takes its colour from the brush, so it must be built before the brush is cleared.
  QPen pen(p.brush().color(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(5, 12), QPointF(20, 12));
  QPainterPath head;
  head.moveTo(11, 5);
  head.lineTo(4.5, 12);
  head.lineTo(11, 19);
  p.drawPath(head);
}

void drawChatBubble(QPainter& p) {
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(2.5, 3, 19, 14), 3, 3);
  QPainterPath tail;
  tail.moveTo(6, 16);
  tail.lineTo(6, 21.5);
  tail.lineTo(11.5, 16);
  tail.closeSubpath();
  // The tail overlaps the bubble between y = 16 and 17. Uniting them makes one outline; as two
  // parts of one path, the default odd-even filling would leave a gap there.
  p.drawPath(bubble.united(tail));
}

void drawCallEnd(QPainter& p) {
  QPainterPath handset;
  handset.moveTo(2, 14.5);
  // The upper curve runs left to right and the lower one back again; the points mirror each other
  // around x = 12.
  handset.cubicTo(7, 8.5, 17, 8.5, 22, 14.5);
  handset.lineTo(19.5, 17);
  handset.lineTo(15.5, 15);
  handset.lineTo(15.5, 12.8);
  handset.cubicTo(13, 11.8, 11, 11.8, 8.5, 12.8);
  handset.lineTo(8.5, 15);
  handset.lineTo(4.5, 17);
  handset.closeSubpath();
  p.drawPath(handset);
}

// Stroked glyphs of the ticket list: a pen of the brush's colour, no fill.
void useSupportStroke(QPainter& p, qreal width = 2.0) {
  // Reads the brush before the next line clears it. Call this once per glyph, before drawing: a
  // second call would no longer find the icon's colour in the brush.
  p.setPen(QPen(p.brush().color(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

void drawFilterList(QPainter& p) {
  useSupportStroke(p);
  p.drawLine(QPointF(4, 7), QPointF(20, 7));
  p.drawLine(QPointF(7, 12), QPointF(17, 12));
  p.drawLine(QPointF(10, 17), QPointF(14, 17));
}

void drawArrowDownward(QPainter& p) {
  useSupportStroke(p);
  p.drawLine(QPointF(12, 4), QPointF(12, 19.5));
  p.drawPolyline(QPolygonF({QPointF(6, 13.5), QPointF(12, 19.5), QPointF(18, 13.5)}));
}

void drawArrowUpward(QPainter& p) {
  useSupportStroke(p);
  p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
  p.drawPolyline(QPolygonF({QPointF(6, 10.5), QPointF(12, 4.5), QPointF(18, 10.5)}));
}

void drawRemove(QPainter& p) {
  useSupportStroke(p, 2.4);
  p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawMessageOutline(QPainter& p) {
  useSupportStroke(p, 1.8);
  QPainterPath bubble;
  // Bubble and tail are one continuous outline, since stroking them apart would draw a line across
  // the tail's root. The corners are curves of 2 units.
  bubble.moveTo(6, 16.5);
  bubble.lineTo(6, 21);
  bubble.lineTo(10.5, 16.5);
  bubble.lineTo(19, 16.5);
  bubble.quadTo(21, 16.5, 21, 14.5);
  bubble.lineTo(21, 5.5);
  bubble.quadTo(21, 3.5, 19, 3.5);
  bubble.lineTo(5, 3.5);
  bubble.quadTo(3, 3.5, 3, 5.5);
  bubble.lineTo(3, 14.5);
  bubble.quadTo(3, 16.5, 5, 16.5);
  bubble.closeSubpath();
  p.drawPath(bubble);
  p.drawLine(QPointF(7, 8.5), QPointF(17, 8.5));
  p.drawLine(QPointF(7, 12), QPointF(14, 12));
}

}  // namespace

void paintSupportIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
  using Draw = void (*)(QPainter&);
  // Built once, on first use. A new glyph needs a drawing function for the 24 x 24 grid and an
  // entry here.
  static const QHash<QString, Draw> kGlyphs{{QStringLiteral("support_agent"), &drawSupportAgent},
                                            {QStringLiteral("smart_toy"), &drawRobot},
                                            {QStringLiteral("send"), &drawSend},
                                            {QStringLiteral("arrow_back"), &drawArrowBack},
                                            {QStringLiteral("chat_bubble"), &drawChatBubble},
                                            {QStringLiteral("call_end"), &drawCallEnd},
                                            {QStringLiteral("filter_list"), &drawFilterList},
                                            {QStringLiteral("arrow_downward"), &drawArrowDownward},
                                            {QStringLiteral("arrow_upward"), &drawArrowUpward},
                                            {QStringLiteral("remove"), &drawRemove},
                                            {QStringLiteral("message"), &drawMessageOutline}};
  // An unknown name gives a null pointer, which selects the fallback below.
  const Draw draw = kGlyphs.value(name);
  if (draw == nullptr) {
    QvIcons::paint(painter, box, name, color);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Moving before scaling keeps the offset in the caller's units. For a 22 px box at (17, 15), the
  // grid's centre (12, 12) lands on (28, 26).
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  // The contract with the drawing functions: they start with no pen and the icon's colour in the
  // brush.
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  draw(painter);
  painter.restore();
}

void paintSupportBadge(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QString& glyph,
                       qreal inset) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
  painter.restore();
  // The inset is taken off every side: a 40 px badge with an inset of 8 leaves a 24 px glyph.
  paintSupportIcon(painter, box.adjusted(inset, inset, -inset, -inset), glyph, Qt::white);
}

SupportIconView::SupportIconView(const QString& name, int size, ColorFn color, QWidget* parent)
    : QWidget(parent), name_(name), color_(std::move(color)) {
  setFixedSize(size, size);
  // Lets clicks pass to the widget below, so an icon can lie on a button.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SupportIconView::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  update();
}

// Functions can't be compared, so unlike setName this repaints every time.
void SupportIconView::setColorFn(ColorFn color) {
  color_ = std::move(color);
  update();
}

void SupportIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is worked out at each paint from the theme as it is then, so a repaint is enough to
  // pick up a change.
  paintSupportIcon(p, QRectF(rect()), name_, color_(GlobalThemeExtensions(this)));
}

}  // namespace qv
