/*
 * Declares the tests of the news store together with the two objects they share, which init()
 * replaces before each one.
 */
#pragma once
#include <QObject>
#include <memory>

namespace qv {
// Naming the types is enough here, as shared_ptr takes its deleter where the object is made.
class InMemoryPreferencesStore;
class NewsLocalDataSourceImpl;
}  // namespace qv

class NewsLocalTest : public QObject {
  Q_OBJECT
 public:
  NewsLocalTest();
  ~NewsLocalTest() override;

 private slots:
  void init();

  void listsRoundTripUnderTheirKeys();
  void unwrittenKeysGiveEmptyLists();
  void unreadableListsFail_data();
  void unreadableListsFail();
  void bookmarkOnceWriteOnce();
  void removeRewritesEvenWhenAbsent();
  void storedNumbersReadAsTexts();
  void failuresCarryTheirPrefix();

 private:
  std::shared_ptr<qv::InMemoryPreferencesStore> store_;
  std::shared_ptr<qv::NewsLocalDataSourceImpl> local_;
};
