/*
 * Turns one level's state into a finished card: the constructor copies the state, builds every row
 * under a parentless body widget and hands that to the surface at the end. Along the way it notes
 * what it put in (badge text, lock, chips, buttons), and the accessors report those notes without
 * searching the widgets. Nothing rebuilds the rows later, so a changed state needs a new card.
 * Colours are functions of the theme, not stored values.
 */
#include "features/kyc/presentation/widgets/kyc_level_card.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/utils/kyc_status_presentation.h"

namespace qv {

namespace {

// "L" and the level number on a rounded square tinted with the primary colour.
class KycLevelNumberTile : public QWidget {
 public:
  explicit KycLevelNumberTile(qint64 number) : text_(QStringLiteral("L%1").arg(number)) {
    setFixedSize(44, 44);
    setAccessibleName(text_);
  }

 protected:
  // The theme is read at each paint, so no colour is kept. The fill leaves the painter without a
  // pen, so the text pen has to be set after it.
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter painter(this);
    paintKycRoundedFill(painter, QRectF(rect()), kycTint(t.colors().primary, 0.14), 12);
    QFont font = t.labelL().font();
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(t.colors().primary);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

KycLevelCard::KycLevelCard(const KycLevelUiState& state, Actions actions, QWidget* parent)
    : AppSurface(nullptr, QMargins(16, 16, 16, 16), 14, parent), state_(state) {
  // Refers to the member copy, not to the constructor's argument.
  const KycLevelEntity& level = state_.level;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new KycLevelNumberTile(level.level), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ThemedLabel(level.name, &GlobalThemeExtensions::labelL);
  name->setObjectName(QStringLiteral("levelName"));
  name->setWordWrap(true);
  texts->addWidget(name);
  if (level.description && !level.description->isEmpty()) {
    auto* description = new ThemedLabel(*level.description, &GlobalThemeExtensions::bodyM);
    description->setObjectName(QStringLiteral("levelDescription"));
    description->setWordWrap(true);
    texts->addWidget(description);
  }
  // The stretch gives the texts all spare width, which pushes the badge and the lock to the right
  // edge.
  head->addLayout(texts, 1);
  if (state_.latestApplication) {
    const KycApplicationStatus status = state_.latestApplication->status;
    badge_ = kycStatusBadgeLabel(status);
    head->addWidget(new KycPill(badge_, [status](const GlobalThemeExtensions& t) { return kycStatusColor(status, t); }),
                    0, Qt::AlignTop);
  }
  if (state_.isLocked) {
    lock_ = true;
    auto* lock = new QvIconView(QStringLiteral("lock_outline"), 20,
                                [](const GlobalThemeExtensions& t) { return t.textTertiary(); });
    lock->setObjectName(QStringLiteral("lock"));
    head->addWidget(lock, 0, Qt::AlignTop);
  }
  column->addLayout(head);

  if (level.features && !level.features->isEmpty()) {
    auto* chipRow = new QWidget;
    auto* flow = new KycFlowLayout(chipRow, 6);
    // Extra features are dropped without a marker: of eight, the first six get a chip, and
    // features_ lists just those six.
    for (const QString& feature : level.features->mid(0, kMaxFeatureChips)) {
      flow->addWidget(new KycPill(
          feature, [](const GlobalThemeExtensions& t) { return t.textSecondary(); }, 0.08));
      features_ << feature;
    }
    column->addWidget(chipRow);
  }

  // The row must exist before the first addButton call, which appends to it.
  auto* buttonHolder = new QWidget;
  buttonRow_ = new QHBoxLayout(buttonHolder);
  buttonRow_->setContentsMargins(0, 4, 0, 0);
  buttonRow_->setSpacing(10);
  if (actions.onView) addButton(QStringLiteral("View"), "outlined", std::move(actions.onView));
  // At most one of these follows "View", and the first match wins: an update action hides "Start
  // level", and the locked hint appears only when neither action was given.
  if (actions.onUpdate) {
    addButton(QStringLiteral("Update"), "filled", std::move(actions.onUpdate));
  } else if (actions.onStart) {
    addButton(QStringLiteral("Start level"), "filled", std::move(actions.onStart));
  } else if (state_.isLocked) {
    // The empty action leaves the button without a click handler.
    addButton(QStringLiteral("Complete previous level"), "outlined", {})->setEnabled(false);
  }
  // An empty holder would still add its top margin and the column's spacing below the card's
  // content.
  if (buttons_.isEmpty()) {
    delete buttonHolder;
  } else {
    column->addWidget(buttonHolder);
  }
  setContent(body);

  // For example "Basic, level 1, locked".
  QString label = level.name + QStringLiteral(", level ") + QString::number(level.level);
  if (state_.isLocked) {
    label += QStringLiteral(", locked");
    // The effect fades the card with all its children, and the card owns it.
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(kLockedOpacity);
    setGraphicsEffect(faded);
  }
  setSemanticLabel(label);
}

// Moves the action into the click connection, which keeps it as long as the button and the card
// live. The button is returned so that the caller can adjust it.
QPushButton* KycLevelCard::addButton(const QString& text, const char* variant, std::function<void()> action) {
  auto* button = new QPushButton(text);
  button->setProperty("variant", variant);
  button->setFixedHeight(44);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (action) connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  buttonRow_->addWidget(button);
  buttons_ << button;
  return button;
}

// Matches the whole text exactly; null when the card does not show that button.
QPushButton* KycLevelCard::button(const QString& text) const {
  for (QPushButton* b : buttons_) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

}  // namespace qv
