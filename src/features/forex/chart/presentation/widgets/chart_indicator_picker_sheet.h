#pragma once
// The indicator picker: a bottom sheet at 88 % of the window height where the
// user browses the catalogue by category, searches it, and adds and removes
// studies on a working copy of the active set. "DONE" and the back arrow return
// the copy; dismissing the sheet returns none.
//
//   std::optional<QStringList> chosen = co_await showChartIndicatorPickerSheet(this, activeIds);

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "features/forex/chart/presentation/models/chart_indicator_picker_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class PickerChipWrap;
class PickerCategoryTabs;
class PickerIndicatorList;

class ChartIndicatorPickerSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kHeightShare = 0.88;
  static constexpr double kCornerRadius = 6;
  static constexpr QRgb kAccent = 0xFF1A73E8;
  static constexpr QRgb kSubpaneColor = 0xFFA855F7;
  static constexpr QRgb kDeleteColor = 0xFFD93025;

  explicit ChartIndicatorPickerSheet(QStringList current, QWidget* parent = nullptr);

  const ChartIndicatorPickerModel& model() const { return model_; }
  QToolButton* backButton() const { return back_; }
  QPushButton* doneButton() const { return done_; }
  QPushButton* deleteAllButton() const { return deleteAll_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* clearButton() const { return clear_; }
  QLabel* addedLabel() const { return added_; }
  PickerChipWrap* chips() const { return chips_; }
  // Says why a lower study was not added; hidden otherwise.
  QLabel* limitNotice() const { return limitNotice_; }
  PickerCategoryTabs* tabs() const { return tabs_; }
  PickerIndicatorList* list() const { return list_; }

  // The actions the controls run.
  void toggle(const QString& id);
  void tapCategory(std::optional<ChartIndicatorCategory> category);
  void finish();

 private:
  void render();

  ChartIndicatorPickerModel model_;
  QToolButton* back_;
  QLabel* added_;
  QPushButton* deleteAll_;
  QPushButton* done_;
  QLineEdit* search_;
  QToolButton* clear_;
  PickerChipWrap* chips_;
  QLabel* limitNotice_;
  PickerCategoryTabs* tabs_;
  PickerIndicatorList* list_;
};

// The selected studies as wrapping chips; a chip's delete mark toggles it off.
class PickerChipWrap : public QWidget {
  Q_OBJECT
 public:
  explicit PickerChipWrap(ChartIndicatorPickerSheet& sheet);
  void setSpecs(QList<const ChartIndicatorSpec*> specs);
  const QList<const ChartIndicatorSpec*>& specs() const { return specs_; }
  QList<QRectF> chipRects(double width) const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ChartIndicatorPickerSheet& sheet_;
  QList<const ChartIndicatorSpec*> specs_;
};

// "Browse" and the six categories, one sideways-scrolling row.
class PickerCategoryTabs : public QWidget {
  Q_OBJECT
 public:
  explicit PickerCategoryTabs(ChartIndicatorPickerSheet& sheet);
  // Tab 0 is "Browse", tab i + 1 the i-th category.
  QList<QRectF> tabRects() const;
  static std::optional<ChartIndicatorCategory> categoryOf(int tab);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  ChartIndicatorPickerSheet& sheet_;
  double scroll_ = 0;
};

// The grouped listing: section headers and rows, or the no-match message.
class PickerIndicatorList : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kSectionHeight = 29;
  static constexpr double kRowHeight = 50;

  explicit PickerIndicatorList(ChartIndicatorPickerSheet& sheet);
  void setSections(QList<ChartIndicatorPickerModel::Section> sections);
  const QList<ChartIndicatorPickerModel::Section>& sections() const { return sections_; }
  // The row of an id, if listed.
  std::optional<QRectF> rowRect(const QString& id) const;
  // Scrolls the sheet's list so that the row of an id shows.
  void showRow(const QString& id);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ChartIndicatorPickerSheet& sheet_;
  QList<ChartIndicatorPickerModel::Section> sections_;
};

// Opens the picker over the window of `parent` for the active ids; the chosen
// set, or none when the sheet is dismissed.
QCoro::Task<std::optional<QStringList>> showChartIndicatorPickerSheet(QWidget* parent, QStringList current);

}  // namespace qv
