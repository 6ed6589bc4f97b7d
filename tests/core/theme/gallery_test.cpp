/*
 * Builds whole pages of themed widgets and saves pictures of them in the light and the dark theme.
 * Each test applies a theme, builds a page with buildGallery() or buildStates(), and passes it to
 * test::saveScreen(), whose returned path is loaded back to show that a picture was written. Theme
 * comes before page because navRow() reads its icon colours once, while building. A unique_ptr in
 * the test owns the page, and the page owns the widgets placed in its layouts.
 */
#include "core/theme/gallery_test.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/app_surface.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state_widget.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/qv_account_tag.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/qv_nav_icons.h"
#include "core/widgets/qv_pnl_text.h"
#include "core/widgets/qv_secondary_button.h"
#include "core/widgets/qv_section_header.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/qv_symbol_badge.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// The theme host is one shared instance, so the choice stays in force after the test that made it.
// Any name other than "light" gives the dark theme, a mistyped one included.
void applyNamed(const QString& name) {
  AppThemeHost::instance().apply(name == "light" ? AppThemes::lightTheme() : AppThemes::darkTheme());
}

// An account card as a terminal screen would build it.
QvCard* accountCard(bool live, const QString& login, double pnl) {
  // The body and its parts are created without parents; the grid gives the body ownership of them
  // as they are added.
  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  auto* head = new QHBoxLayout;
  head->addWidget(new QvSymbolBadge(live ? "EUR/USD" : "XAUUSD"));
  head->addWidget(new ThemedLabel("· MT5 #" + login, &GlobalThemeExtensions::labelL));
  head->addStretch(1);
  head->addWidget(new QvAccountTag(live));
  // The heading takes row 0 across all three columns, above balance, equity and floating profit in
  // row 1.
  grid->addLayout(head, 0, 0, 1, 3);
  grid->addWidget(new QvStat("BALANCE", "10 250.00"), 1, 0);
  grid->addWidget(new QvStat("EQUITY", "10 262.50"), 1, 1);
  auto* pnlBox = new QVBoxLayout;
  pnlBox->setSpacing(3);
  // The style is given as a function of the theme, not as a finished value, so the label can work
  // it out for whichever theme it is under.
  pnlBox->addWidget(new ThemedLabel("FLOATING P&L", [](const GlobalThemeExtensions& t) {
    return t.textTheme().labelSmall.withSize(10.5).withLetterSpacing(0.4).withColor(t.textTertiary());
  }));
  pnlBox->addWidget(new QvPnlText(pnl));
  grid->addLayout(pnlBox, 1, 2);
  auto* card = new QvCard(body, QMargins(18, 16, 18, 16));
  // A live account gets a thicker blue border; a demo one keeps the theme's border colour at 0.8.
  card->setBorderWidth(live ? 1.5 : 0.8);
  if (live) card->setBorderColor(QColor(0x2F80FF));
  // Even an empty function counts as a tap action.
  card->setOnTap([] {});
  return card;
}

// The icons take their colours from t right now and keep them, while each label's function is
// handed a theme of its own.
QWidget* navRow(const GlobalThemeExtensions& t) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  int i = 0;
  // "wallet" has no drawing of its own, so the row also shows the fallback circle.
  for (const QString id : {"quotes", "chart", "trade", "history", "profile", "wallet"}) {
    // The comparison uses i before it is raised, so the second id, "chart", is the selected one.
    const bool selected = i++ == 1;
    auto* cell = new QVBoxLayout;
    cell->setSpacing(4);
    cell->addWidget(QvNavIcons::graphic(id, selected ? t.colors().primary : t.textTertiary(), selected, 22), 0,
                    Qt::AlignHCenter);
    // selected is captured by value because the label keeps the function after this turn of the
    // loop has ended.
    auto* label = new ThemedLabel(id, [selected](const GlobalThemeExtensions& g) {
      return AppFonts::inter(selected ? g.textPrimary() : g.textSecondary(), selected ? 600 : 500, 12);
    });
    cell->addWidget(label, 0, Qt::AlignHCenter);
    layout->addLayout(cell);
  }
  layout->addStretch(1);
  return row;
}

// The page is returned without a parent, so the caller must delete it.
QWidget* buildGallery() {
  auto* page = new QWidget;
  // Fills the page with its palette's background colour, which two tests read back at pixel (2,
  // 2).
  page->setAutoFillBackground(true);
  page->resize(760, 980);
  GlobalThemeExtensions t(page);
  auto* column = new QVBoxLayout(page);
  // 760 repeats the width given to resize() above; change both together or the padding will belong
  // to another width.
  column->setContentsMargins(AppBreakpoints::pagePadding(760));
  column->setSpacing(10);
  column->addWidget(new ThemedLabel("Quovana Dezivoz", &GlobalThemeExtensions::h3));
  column->addWidget(
      new ThemedLabel("Trade global forex and indices with instant execution.", &GlobalThemeExtensions::bodyM));
  column->addWidget(new QvSectionHeader("Accounts"));
  column->addWidget(accountCard(true, "5012345", 12.5));
  column->addWidget(accountCard(false, "7001234", -3.0));
  column->addWidget(new QvSectionHeader("Figures"));
  auto* figures = new QHBoxLayout;
  // A gain, a loss and zero bring out the three colours of the figure.
  for (double v : {12.5, -3.0, 0.0}) figures->addWidget(new QvPnlText(v));
  for (const QString s : {"EUR/USD", "GBPJPY", "XAUUSD", "BTCUSD", "x"}) figures->addWidget(new QvSymbolBadge(s));
  figures->addWidget(new QvAccountTag(true));
  figures->addWidget(new QvAccountTag(false));
  auto* spinner = new CircularProgressIndicator(22, 2.5);
  spinner->setValue(0.7);
  figures->addWidget(spinner);
  figures->addStretch(1);
  // Until this call the row belongs to no widget, so neither do the items in it. Adding it to the
  // column hands them to the page; the rows of buttons and fields below work the same way.
  column->addLayout(figures);
  column->addWidget(new QvSectionHeader("Navigation"));
  column->addWidget(navRow(t));
  column->addWidget(new QvSectionHeader("Controls"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QPushButton("Deposit"));
  auto* filled = new QPushButton("BUY 1.08512");
  // The look is chosen by a dynamic property on an ordinary button; "Deposit" above sets none and
  // shows the default.
  filled->setProperty("variant", "filled");
  buttons->addWidget(filled);
  auto* outlined = new QPushButton("Withdraw");
  outlined->setProperty("variant", "outlined");
  buttons->addWidget(outlined);
  auto* text = new QPushButton("Forgot password?");
  text->setProperty("variant", "text");
  buttons->addWidget(text);
  auto* disabled = new QPushButton("Disabled");
  disabled->setEnabled(false);
  buttons->addWidget(disabled);
  column->addLayout(buttons);
  column->addWidget(new QvSecondaryButton("Create account", "add", [] {}));
  auto* fields = new QHBoxLayout;
  auto* email = new QLineEdit;
  email->setPlaceholderText("you@example.com");
  fields->addWidget(email);
  auto* wrong = new QLineEdit("12,34.5");
  // The error look comes from this property alone; nothing here parses the text.
  wrong->setProperty("error", true);
  fields->addWidget(wrong);
  fields->addWidget(new QCheckBox("Remember me"));
  column->addLayout(fields);
  auto* surfaceBody = new QWidget;
  auto* surfaceRow = new QHBoxLayout(surfaceBody);
  surfaceRow->setContentsMargins(0, 0, 0, 0);
  surfaceRow->addWidget(new ThemedLabel("Identity verification", &GlobalThemeExtensions::labelL));
  surfaceRow->addStretch(1);
  surfaceRow->addWidget(new ThemedLabel("Level 1", &GlobalThemeExtensions::bodyS));
  auto* surface = new AppSurface(surfaceBody, QMargins(16, 12, 16, 12), 8);
  surface->setOnTap([] {});
  column->addWidget(surface);
  // Takes up the spare height, so the rows above are not stretched to fill the page.
  column->addStretch(1);
  return page;
}

QWidget* buildStates() {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  page->resize(900, 360);
  auto* row = new QHBoxLayout(page);
  row->addWidget(new QvCard(
      new EmptyStateWidget("inbox", "No open positions", "Positions you open appear here.", "Open quotes", [] {})));
  // This spinner turns while it is shown, so two pictures of the page can differ.
  row->addWidget(new QvCard(new LoadingWidget("Preparing your workspace")));
  row->addWidget(new QvCard(new ErrorWidget("Could not reach the server.", [] {})));
  return page;
}

}  // namespace

void GalleryTest::galleryInEachTheme_data() {
  QTest::addColumn<QString>("theme");
  QTest::newRow("light") << "light";
  QTest::newRow("dark") << "dark";
}

void GalleryTest::galleryInEachTheme() {
  QFETCH(QString, theme);
  applyNamed(theme);
  std::unique_ptr<QWidget> page(buildGallery());
  // The theme's name is part of the file name, so the second row does not overwrite the picture of
  // the first.
  const QString path = test::saveScreen(page.get(), "theme_gallery_" + theme);
  const QImage image(path);
  QVERIFY(!image.isNull());
  // The page background is the theme's scaffold colour.
  QCOMPARE(QColor(image.pixel(2, 2)), AppThemeHost::instance().current().scaffoldBackground);
}

void GalleryTest::statesInEachTheme_data() {
  // Borrows the light and dark rows; Qt Test adds them to the test whose data slot is running.
  galleryInEachTheme_data();
}

void GalleryTest::statesInEachTheme() {
  QFETCH(QString, theme);
  applyNamed(theme);
  std::unique_ptr<QWidget> page(buildStates());
  QVERIFY(!QImage(test::saveScreen(page.get(), "theme_states_" + theme)).isNull());
}

void GalleryTest::overlaysInEachTheme_data() {
  galleryInEachTheme_data();
}

void GalleryTest::overlaysInEachTheme() {
  QFETCH(QString, theme);
  applyNamed(theme);
  std::unique_ptr<QWidget> page(buildGallery());
  page->show();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 4, 20, 20);
  column->addWidget(new ThemedLabel("Modify EURUSD, buy 0.10", &GlobalThemeExtensions::h6));
  column->addWidget(new ThemedLabel("#1234567  ·  1.08412 → 1.08512", &GlobalThemeExtensions::bodyS));
  auto* level = new QLineEdit;
  level->setPlaceholderText("Not set");
  column->addWidget(level);
  auto* modify = new QPushButton("MODIFY");
  modify->setProperty("variant", "filled");
  column->addWidget(modify);
  auto* sheet = BottomSheet::open(page.get(), content);
  SnackBarHost::of(page.get())
      ->show({.message = "Secret copied to clipboard", .icon = "check_circle", .iconColor = QColor(0x12B76A)});
  test::saveScreen(page.get(), "theme_sheet_" + theme);
  // The sheet and its message go before the dialog opens, so the next picture shows the dialog
  // with only its own message.
  sheet->dismiss();
  SnackBarHost::of(page.get())->removeAll();
  auto* dialog = ConfirmDialog::open(page.get(), {.title = "Close all positions?",
                                                  .message = "3 positions will be closed at the market price.",
                                                  .confirmLabel = "Close all",
                                                  .destructive = true});
  // This message sets its own duration and colours, where the first one left those fields at their
  // defaults.
  SnackBarHost::of(page.get())
      ->show({.message = "Order rejected: market closed",
              .durationMs = 2000,
              .background = QColor(0xF04438),
              .textColor = QColor(Qt::white)});
  QVERIFY(!QImage(test::saveScreen(page.get(), "theme_dialog_" + theme)).isNull());
  // Both overlays are closed while the page still exists; it is deleted when the test returns.
  dialog->dismiss();
  SnackBarHost::of(page.get())->removeAll();
}

void GalleryTest::lightSubtreeUnderADarkApp() {
  applyNamed("dark");
  std::unique_ptr<QWidget> page(buildGallery());
  // Applied after the page is built and to this page only: the application stays dark, so the
  // checks below pass only if existing widgets take up the new theme.
  AppThemeHost::instance().applyTo(page.get(), AppThemes::lightTheme());
  const QImage image(test::saveScreen(page.get(), "theme_gallery_light_subtree"));
  QCOMPARE(QColor(image.pixel(2, 2)), QColor(0xF7F8FA));
  // The first label found was made under the dark theme, so a light theme text colour proves it
  // was restyled.
  auto* label = page->findChild<ThemedLabel*>();
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x1E222D));
}
