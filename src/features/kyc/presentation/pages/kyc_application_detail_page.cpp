/*
 * The constructor builds a read-only page for one application, and nothing is rebuilt afterwards.
 * It moves the record into the page, then fills a scrolling column: a card tinted by status,
 * optional date and note rows, a heading, and a row per top-level entry of the submitted data. The
 * accessors read their answers back from the finished widgets, not from the record. For rows()
 * this works through object names, so the names given in the row's constructor and those searched
 * for there must stay the same.
 */
#include "features/kyc/presentation/pages/kyc_application_detail_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/utils/kyc_status_presentation.h"
#include "features/kyc/presentation/widgets/kyc_app_bar.h"
#include "features/kyc/presentation/widgets/kyc_look.h"

namespace qv {

namespace {

// A label in small spaced upper-case letters over its value.
class KycDetailRow : public AppSurface {
 public:
  // The label is upper-cased just for drawing, while the semantic label keeps its own case:
  // "Submitted" is drawn as "SUBMITTED" but described as "Submitted: " plus the value.
  KycDetailRow(const QString& label, const QString& value) : AppSurface(nullptr, QMargins(16, 14, 16, 14), 12) {
    setObjectName(QStringLiteral("detailRow"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = new ThemedLabel(label.toUpper(), [](const GlobalThemeExtensions& t) {
      TextStyle style = t.labelS();
      style.letterSpacing = 1.0;
      return style;
    });
    label_->setObjectName(QStringLiteral("rowLabel"));
    label_->setWordWrap(true);
    value_ =
        new ThemedLabel(value, [](const GlobalThemeExtensions& t) { return t.bodyL().withColor(t.textPrimary()); });
    value_->setObjectName(QStringLiteral("rowValue"));
    value_->setWordWrap(true);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label_);
    column->addWidget(value_);
    setContent(body);
    setSemanticLabel(label + QStringLiteral(": ") + value);
  }

 private:
  ThemedLabel* label_;
  ThemedLabel* value_;
};

}  // namespace

// Null is caught before json::displayText, so an entry stored as null still gets its row, with a
// dash as the value.
QString KycApplicationDetailPage::valueText(const Json& value) {
  if (value.is_null()) return kNullValue;
  return json::displayText(&value);
}

KycApplicationDetailPage::KycApplicationDetailPage(KycApplicationEntity application, QWidget* parent)
    : QWidget(parent), application_(std::move(application)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new BackAppBar(QStringLiteral("Application"), kycBarLook());
  back_ = bar->backButton();
  root->addWidget(bar);
  scroll_ = new KycCentredScroll(kMaxContentWidth);
  root->addWidget(scroll_, 1);

  // The colour function captures the status by value, so copies of it stay valid after this
  // constructor returns. The icon, the title and the card share it and so agree on the colour.
  const KycApplicationStatus status = application_.status;
  const KycColorFn statusColor = [status](const GlobalThemeExtensions& t) { return kycStatusColor(status, t); };
  QVBoxLayout* column = scroll_->columnLayout();

  // The status card: the long label in the status colour over the level's name.
  auto* info = new QWidget;
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(0, 0, 0, 0);
  infoRow->setSpacing(14);
  infoRow->addWidget(new QvIconView(QStringLiteral("description"), 28, statusColor), 0, Qt::AlignVCenter);
  auto* infoTexts = new QVBoxLayout;
  infoTexts->setSpacing(4);
  status_ = new ThemedLabel(kycStatusLongLabel(status),
                            [statusColor](const GlobalThemeExtensions& t) { return t.h6().withColor(statusColor(t)); });
  status_->setObjectName(QStringLiteral("statusTitle"));
  status_->setWordWrap(true);
  // The application's own level record names it; the dashboard's list is not consulted.
  level_ = new ThemedLabel(application_.level ? application_.level->name : kKycUnknownLevelName,
                           &GlobalThemeExtensions::bodyM);
  level_->setObjectName(QStringLiteral("levelTitle"));
  level_->setWordWrap(true);
  infoTexts->addWidget(status_);
  infoTexts->addWidget(level_);
  infoRow->addLayout(infoTexts, 1);
  auto* infoCard = new KycTintedSurface(info, statusColor, QMargins(18, 18, 18, 18), 16);
  // Built from the two labels' texts, so it has to follow their creation; the description then
  // matches what is drawn, including the fallback level name.
  infoCard->setSemanticLabel(status_->text() + QStringLiteral(", ") + level_->text());
  column->addWidget(infoCard);

  if (const auto date = kycApplicationDate(application_)) {
    column->addWidget(new KycDetailRow(QStringLiteral("Submitted"), kycDateText(*date)));
  }
  // Notes made up of blanks count as none: "   " gives no row, and "  ok " gives a row showing
  // "ok".
  if (application_.adminNotes && !application_.adminNotes->trimmed().isEmpty()) {
    column->addWidget(new KycDetailRow(QStringLiteral("Admin notes"), application_.adminNotes->trimmed()));
  }
  auto* heading = new ThemedLabel(QStringLiteral("Submitted information"), &GlobalThemeExtensions::h6);
  heading->setObjectName(QStringLiteral("submittedHeading"));
  heading->setContentsMargins(0, 8, 0, 0);
  column->addWidget(heading);
  // When the data is not an object, such as null or a list, the heading stands with no rows under
  // it. Nested values get no rows of their own; valueText turns each into one text.
  if (application_.data.is_object()) {
    for (auto entry = application_.data.begin(); entry != application_.data.end(); ++entry) {
      column->addWidget(new KycDetailRow(json::toQString(entry.key()), valueText(entry.value())));
    }
  }
}

QString KycApplicationDetailPage::statusTitle() const {
  return status_->text();
}

QString KycApplicationDetailPage::levelTitle() const {
  return level_->text();
}

// Finds the rows by name among the column's direct children, which Qt returns in child order, here
// the order they were added. The status card and the heading carry other names or none and are
// skipped. A widget named "detailRow" must hold both named labels, because the lookups are
// dereferenced at once.
QList<std::pair<QString, QString>> KycApplicationDetailPage::rows() const {
  QList<std::pair<QString, QString>> out;
  for (const QWidget* row :
       scroll_->column()->findChildren<QWidget*>(QStringLiteral("detailRow"), Qt::FindDirectChildrenOnly)) {
    out << std::pair(row->findChild<QLabel*>(QStringLiteral("rowLabel"))->text(),
                     row->findChild<QLabel*>(QStringLiteral("rowValue"))->text());
  }
  return out;
}

QWidget* KycApplicationDetailPage::contentColumn() const {
  return scroll_->column();
}

}  // namespace qv
