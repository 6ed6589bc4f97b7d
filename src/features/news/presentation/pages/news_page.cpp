/*
 * Builds the news page and keeps it in step with the bloc: user actions become events, and
 * render() turns each new state into one visible view. Taps on tabs and chips, searches,
 * refreshes, load mores and bookmark toggles go out through bloc_->add(). Two members lead back
 * from state to action: refreshEvent_ is the event a refresh of the shown list sends, and
 * canLoadMore_ tells whether a further page may be asked for. The current tab belongs to the page,
 * since the states do not name one.
 */
#include "features/news/presentation/pages/news_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/platform/url_opener.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/theme_follow.h"
#include "core/time/clock.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/content_column.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/news/presentation/bloc/news_bloc.h"
#include "features/news/presentation/widgets/news_category_tabs.h"
#include "features/news/presentation/widgets/news_image_loader.h"
#include "features/news/presentation/widgets/news_list.h"
#include "features/news/presentation/widgets/news_search_bar.h"

namespace qv {

// The four tab labels in a 44 px strip; the selected one sits on a tinted pill.
class NewsTabBar : public QWidget {
 public:
  static inline const QStringList kLabels{"Latest", "Trending", "Categories", "Bookmarks"};

  // onTap gets the index of the tapped tab. The bar does not select it by itself: the highlight
  // moves when the page calls setCurrent().
  explicit NewsTabBar(std::function<void(int)> onTap, QWidget* parent = nullptr)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("News tabs"));
  }
  void setCurrent(int index) {
    current_ = index;
    update();
  }
  // Serves both painting and taps, so the two agree. The width is divided in whole pixels: 390
  // gives four tabs of 97, and the last 2 pixels on the right belong to no tab.
  QRect tabRect(int index) const {
    const int w = width() / int(kLabels.size());
    return QRect(index * w, 0, w, height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kLabels.size(); ++i) {
      const QRect box = tabRect(i);
      const bool selected = i == current_;
      const QFont font = TextStyle{.weight = selected ? 700 : 500, .size = 13.5}.font();
      if (selected) {
        QColor pill = t.colors().primary;
        pill.setAlphaF(0.12f);
        // 14 pixels of padding on each side of the text, at most the tab less 8. In a tab of 97, a
        // 50 pixel label gets 78 and a 70 pixel label is held at 89.
        const qreal w = std::min<qreal>(box.width() - 8, QFontMetricsF(font).horizontalAdvance(kLabels[i]) + 28);
        p.setPen(Qt::NoPen);
        p.setBrush(pill);
        // QRect::center() is a whole pixel, 48 for a box of 97 starting at 0, while the middle
        // lies at 48.5; hence the 0.5.
        p.drawRoundedRect(QRectF(box.center().x() - w / 2 + 0.5, 6, w, box.height() - 12), 10, 10);
      }
      p.setFont(font);
      p.setPen(selected ? t.colors().primary : t.textSecondary());
      p.drawText(box, Qt::AlignCenter, kLabels[i]);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    for (int i = 0; i < kLabels.size(); ++i) {
      if (tabRect(i).contains(event->position().toPoint()) && onTap_) return onTap_(i);
    }
  }

 private:
  std::function<void(int)> onTap_;
  int current_ = 0;
};

namespace {

// A centred icon over texts, in a scroll area at least 60 % of the window tall.
QWidget* makeMessageView(const QString& icon, std::function<QColor(const GlobalThemeExtensions&)> iconColor,
                         QLabel*& message, QWidget* extra = nullptr, const QString& heading = {}) {
  // message is an output: it receives the label created below, whose text is empty until render()
  // fills it. extra goes under the text, and the scroll area ends up owning everything through the
  // parent chain.
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  // Both layers leave their background unpainted so that the page's own colour shows through.
  area->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  // This stretch and the one at the end keep the content centred vertically.
  column->addStretch();
  column->addWidget(new QvIconView(icon, 64, std::move(iconColor)), 0, Qt::AlignHCenter);
  if (!heading.isEmpty()) {
    auto* title = new ThemedLabel(heading, &GlobalThemeExtensions::h5);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
  }
  auto* text = new ThemedLabel(QString(), &GlobalThemeExtensions::bodyM);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  message = text;
  if (extra) column->addWidget(extra, 0, Qt::AlignHCenter);
  column->addStretch();
  area->setWidget(content);
  return area;
}

}  // namespace

NewsPage::NewsPage(std::shared_ptr<NewsBloc> bloc, std::shared_ptr<PlainHttpClient> pictures, Clock& clock,
                   QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), images_(std::make_shared<NewsImageLoader>(std::move(pictures))) {
  setAccessibleName(QStringLiteral("Crypto News"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new BackAppBar(QStringLiteral("Crypto News"), {.margins = QMargins(8, 6, 16, 2),
                                                             .spacing = 6,
                                                             .buttonSize = 37,
                                                             .titleStyle = [](const GlobalThemeExtensions& t) {
                                                               return t.h5().withWeight(700).withLetterSpacing(0.3);
                                                             }});
  back_ = bar->backButton();
  column->addWidget(bar);

  tabs_ = new NewsTabBar([this](int i) { tapTab(i); });
  column->addWidget(tabs_);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setObjectName(QStringLiteral("newsDivider"));
  column->addWidget(divider);

  // The reading column stays at most kContentWidth wide, centred.
  auto* reading = new QWidget;
  QWidget* centred = centredContentColumn(reading, kContentWidth);
  auto* readingColumn = new QVBoxLayout(reading);
  readingColumn->setContentsMargins(0, 0, 0, 0);
  readingColumn->setSpacing(0);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(12, 10, 12, 0);
  bodyColumn->setSpacing(6);
  search_ = new NewsSearchBar([this](const QString& text) { onSearch(text); }, clock);
  bodyColumn->addWidget(search_);
  // A tap on a chip becomes an event; render() later hands the category in the resulting state
  // back to the chips.
  chips_ = new NewsCategoryTabs([this](std::optional<QString> c) { bloc_->add(NewsCategoryChanged{std::move(c)}); });
  chips_->setVisible(false);
  bodyColumn->addWidget(chips_);
  readingColumn->addWidget(body);

  // One child per view; render() switches between them and view() tells them apart by pointer.
  content_ = new QStackedWidget;
  blank_ = new QWidget;
  content_->addWidget(blank_);
  loading_ = new QWidget;
  {
    auto* c = new QVBoxLayout(loading_);
    c->addStretch();
    c->addWidget(new CircularProgressIndicator, 0, Qt::AlignHCenter);
    auto* text = new ThemedLabel(QStringLiteral("Loading news..."), &GlobalThemeExtensions::bodyM);
    text->setAlignment(Qt::AlignCenter);
    c->addWidget(text);
    c->addStretch();
  }
  content_->addWidget(loading_);
  empty_ = makeMessageView(
      "newspaper", [](const GlobalThemeExtensions& t) { return t.textSecondary(); }, emptyMessage_);
  content_->addWidget(empty_);
  auto* retry = new QPushButton(QStringLiteral("Retry"));
  retry->setCursor(Qt::PointingHandCursor);
  retry->setFixedHeight(40);
  retry->setMinimumWidth(120);
  retry_ = retry;
  // Retry opens the current tab again rather than repeating the failed event, so after a failed
  // search it brings back the tab's list.
  connect(retry, &QPushButton::clicked, this, [this] { bloc_->add(NewsTabChanged{currentTab_}); });
  error_ = makeMessageView(
      "error_outline", [](const GlobalThemeExtensions& t) { return t.priceDownColor(); }, errorMessage_, retry,
      QStringLiteral("Error Loading News"));
  content_->addWidget(error_);

  // Captures the clock itself, not the constructor's parameter, so it stays valid after the
  // constructor returns as long as the clock lives.
  const auto now = [&clock] { return QDateTime::fromMSecsSinceEpoch(clock.nowMs()); };
  NewsList::Actions actions{
      .refresh =
          [this] {
            // Empty unless a list is shown, in which case render() has set the event that fits it.
            if (refreshEvent_) bloc_->add(*refreshEvent_);
          },
      .loadMore =
          [this] {
            if (canLoadMore_) bloc_->add(NewsLoadMoreRequested{});
          },
      .open = [](const NewsEntity& news) { UrlOpener::openBrowsable(news.url); },
      .toggleBookmark =
          [this](const NewsEntity& news, bool marked) {
            // marked means the article is already bookmarked, so the toggle takes the bookmark
            // away.
            if (marked) {
              bloc_->add(NewsRemoveBookmarkRequested{news.id});
            } else {
              bloc_->add(NewsBookmarkRequested{news.id});
            }
          },
  };
  list_ = new NewsList(std::move(actions), images_, now);
  content_->addWidget(list_);
  readingColumn->addWidget(content_, 1);
  column->addWidget(centred, 1);

  setAutoFillBackground(true);
  styleNewsActionButton(retry);
  followTheme(this, [this, divider] {
    // Read inside the callback, so that each run takes the colours of the theme then in force.
    const GlobalThemeExtensions t(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, t.background());
    setPalette(palette);
    // HexArgb keeps the alpha of the divider colour, which the plain name() would drop.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.dividerColor().name(QColor::HexArgb)));
  });

  // The order matters: connect first so that no change is missed, draw the state the bloc already
  // has, then ask for data.
  connect(bloc_.get(), &StateHolderBase::changed, this, &NewsPage::render);
  render();
  bloc_->add(NewsLoadRequested{});
  // May be answered before the articles arrive; the bloc then keeps the categories for the next
  // NewsLoaded.
  bloc_->add(NewsCategoriesLoadRequested{});
}

NewsPage::~NewsPage() = default;

QWidget* NewsPage::tabBar() const {
  return tabs_;
}

void NewsPage::tapTab(int index) {
  // A tap on the current tab does nothing, so it neither reloads the list nor hides search
  // results.
  if (index == currentTab_ || index < 0 || index >= NewsTabBar::kLabels.size()) return;
  currentTab_ = index;
  tabs_->setCurrent(index);
  chips_->setVisible(index == categories);
  bloc_->add(NewsTabChanged{index});
}

void NewsPage::onSearch(const QString& text) {
  // Clearing the search goes back to the current tab's list, which the bloc shows without a fetch
  // if it is still fresh.
  if (text.isEmpty()) {
    bloc_->add(NewsTabChanged{currentTab_});
  } else {
    bloc_->add(NewsSearchRequested{.query = text});
  }
}

NewsPage::View NewsPage::view() const {
  // The visible widget is the only record of the view; the blank one counts as none.
  QWidget* shown = content_->currentWidget();
  if (shown == loading_) return View::loading;
  if (shown == empty_) return View::empty;
  if (shown == error_) return View::error;
  if (shown == list_) return View::list;
  return View::none;
}

QString NewsPage::viewMessage() const {
  if (view() == View::empty) return emptyMessage_->text();
  if (view() == View::error) return errorMessage_->text();
  return {};
}

void NewsPage::render() {
  const NewsState& state = bloc_->state();
  // Only NewsLoaded names a category; under the other states the chips are given none.
  std::optional<QString> selected;
  // Reset at every state, so a refresh or load more from the list does nothing while the page is
  // loading, empty or failed; the list branches below set what applies to them.
  refreshEvent_.reset();
  canLoadMore_ = false;
  if (std::holds_alternative<NewsInitial>(state)) {
    content_->setCurrentWidget(blank_);
  } else if (std::holds_alternative<NewsLoading>(state)) {
    content_->setCurrentWidget(loading_);
  } else if (const auto* s = std::get_if<NewsEmpty>(&state)) {
    emptyMessage_->setText(s->message);
    content_->setCurrentWidget(empty_);
  } else if (const auto* s = std::get_if<NewsError>(&state)) {
    errorMessage_->setText(s->message);
    content_->setCurrentWidget(error_);
  } else if (const auto* s = std::get_if<NewsLoaded>(&state)) {
    selected = s->selectedCategory;
    refreshEvent_ = NewsRefreshRequested{};
    canLoadMore_ = !s->hasReachedMax;
    list_->show(s->news, s->bookmarkedIds, s->hasReachedMax);
    content_->setCurrentWidget(list_);
  } else if (const auto* s = std::get_if<NewsSearchLoaded>(&state)) {
    // Search results have no further pages.
    refreshEvent_ = NewsSearchRequested{.query = s->query};
    list_->show(s->news, s->bookmarkedIds, true);
    content_->setCurrentWidget(list_);
  } else if (const auto* s = std::get_if<NewsTrendingLoaded>(&state)) {
    refreshEvent_ = NewsLoadTrendingRequested{};
    list_->show(s->news, s->bookmarkedIds, true);
    content_->setCurrentWidget(list_);
  } else if (const auto* s = std::get_if<NewsBookmarkedLoaded>(&state)) {
    refreshEvent_ = NewsLoadBookmarkedRequested{};
    list_->show(s->news, s->bookmarkedIds, true);
    content_->setCurrentWidget(list_);
  }
  chips_->setSelected(selected);
}

}  // namespace qv
