/*
 * Shows news either as a scrolling column of cards or as an empty hint, on two stacked pages that
 * both refresh on a pull. Data comes in through show(), which picks the page, then keeps the
 * present cards and appends the missing ones, or drops them all and starts over. shown_ and cards_
 * run in parallel, so card i displays article i, and the reuse test depends on that. User actions
 * leave through the callbacks in actions_, which may be empty; a changed mark appears with the
 * next show().
 */
#include "features/news/presentation/widgets/news_list.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/theme/theme_follow.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"
#include "features/news/presentation/widgets/news_item.h"

namespace qv {

namespace {

QScrollArea* makeScrollArea(QWidget* content) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), which turns the content's background filling on.
  content->setAutoFillBackground(false);
  return area;
}

}  // namespace

NewsList::NewsList(Actions actions, std::shared_ptr<const NewsImageLoader> images, std::function<QDateTime()> now,
                   QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), images_(std::move(images)), now_(std::move(now)) {
  stack_ = new QStackedLayout(this);

  // The empty view also refreshes on a pull.
  auto* emptyContent = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyContent);
  emptyColumn->addStretch();
  auto* icon = new QvIconView("newspaper", 64, [](const GlobalThemeExtensions& t) { return t.textSecondary(); });
  emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new ThemedLabel(QStringLiteral("No news available"), &GlobalThemeExtensions::h6);
  title->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(title);
  auto* hint = new ThemedLabel(QStringLiteral("Pull to refresh to load latest news"), &GlobalThemeExtensions::bodyM);
  hint->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(hint);
  emptyColumn->addStretch();
  // The body never suspends, so the task is complete once the callback returns and does not track
  // the load it started.
  const auto refresh = [this]() -> QCoro::Task<void> {
    if (actions_.refresh) actions_.refresh();
    co_return;
  };
  empty_ = new PullToRefresh(makeScrollArea(emptyContent), refresh);
  stack_->addWidget(empty_);

  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(12, 8, 12, 16);
  column_->setSpacing(12);
  loadMore_ = new QPushButton(QStringLiteral("Load More"));
  loadMore_->setCursor(Qt::PointingHandCursor);
  loadMore_->setFixedHeight(40);
  loadMore_->setMinimumWidth(140);
  connect(loadMore_, &QPushButton::clicked, this, [this] {
    if (actions_.loadMore) actions_.loadMore();
  });
  column_->addWidget(loadMore_, 0, Qt::AlignHCenter);
  // The layout order stays cards, button, stretch; the stretch keeps a short list at the top.
  column_->addStretch();
  area_ = makeScrollArea(content);
  pull_ = new PullToRefresh(area_, refresh);
  stack_->addWidget(pull_);
  stack_->setCurrentWidget(empty_);

  styleNewsActionButton(loadMore_);
}

void styleNewsActionButton(QPushButton* button) {
  followTheme(button, [button] {
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                       "padding: 0 20px; font-weight: 600; }")
            .arg(GlobalThemeExtensions(button).colors().primary.name()));
  });
}

bool NewsList::showsEmptyView() const {
  return stack_->currentWidget() == empty_;
}

// The open handler holds its own copy of the article, while the toggle holds just the id and looks
// the card up when tapped.
NewsItem* NewsList::makeCard(const NewsEntity& news, bool marked) {
  const auto open = [this, news] {
    if (actions_.open) actions_.open(news);
  };
  // The toggle reads the card's mark as the list last showed it.
  const auto toggle = [this, id = news.id] {
    if (!actions_.toggleBookmark) return;
    // With duplicate ids the first card answers; with no match nothing is called.
    for (NewsItem* card : cards_) {
      if (card->news().id == id) return actions_.toggleBookmark(card->news(), card->isBookmarked());
    }
  };
  return new NewsItem(news, marked, open, toggle, images_, now_);
}

void NewsList::show(const QList<NewsEntity>& news, const QStringList& bookmarkedIds, bool hasReachedMax) {
  loadMore_->setVisible(!hasReachedMax && !news.isEmpty());
  if (news.isEmpty()) {
    stack_->setCurrentWidget(empty_);
  } else {
    stack_->setCurrentWidget(pull_);
  }
  // With A, B shown, the list A, B, C keeps two cards and adds one, while B, C or A alone
  // rebuilds. The size test comes first because std::equal reads shown_.size() elements of the new
  // list.
  const bool samePrefix =
      news.size() >= shown_.size() && !shown_.isEmpty() && std::equal(shown_.cbegin(), shown_.cend(), news.cbegin());
  if (!samePrefix) {
    for (NewsItem* card : cards_) {
      // Hidden at once, because until the deferred delete runs the card is still in the layout and
      // would take up room.
      card->hide();
      card->deleteLater();  // a card may be inside its own tap handler
    }
    cards_.clear();
    shown_.clear();
    area_->verticalScrollBar()->setValue(0);
  }
  // Starts at 0 after a reset, otherwise just past the kept cards.
  for (qsizetype i = shown_.size(); i < news.size(); ++i) {
    NewsItem* card = makeCard(news[i], bookmarkedIds.contains(news[i].id));
    column_->insertWidget(column_->indexOf(loadMore_), card);
    cards_.append(card);
  }
  shown_ = news;
  // Kept cards were built with earlier marks, so they are brought up to date here.
  for (NewsItem* card : cards_) card->setBookmarked(bookmarkedIds.contains(card->news().id));
}

}  // namespace qv
