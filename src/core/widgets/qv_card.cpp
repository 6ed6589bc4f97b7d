/*
 * Sets an InkSurface up as a card and adds no behaviour.
 */
#include "core/widgets/qv_card.h"

namespace qv {

QvCard::QvCard(QWidget* content, QMargins padding, QWidget* parent) : InkSurface(parent) {
  setRadius(16);
  setBorderWidth(1);
  setPadding(padding);
  setContent(content);
}

}  // namespace qv
