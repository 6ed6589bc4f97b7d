/*
 * Declares a Qt Test class for the settings data layer whose slots share four members, with init
 * and cleanup run around each test function.
 */
#pragma once
#include <QObject>
#include <memory>

namespace qv {
class ApiClient;
class InMemoryPreferencesStore;
class ManualClock;
class SettingsRepositoryImpl;
namespace backend {
class LoopbackBackend;
}
}  // namespace qv

class SettingsDataTest : public QObject {
  Q_OBJECT
 public:
  // Defined out of line because unique_ptr needs its forward-declared types complete where the
  // members are destroyed.
  SettingsDataTest();
  ~SettingsDataTest() override;

 private slots:
  void init();
  void cleanup();
  void answerIsReadAndStored();
  void emptyAnswerIsAccepted();
  void malformedAnswerServesStoredCopy_data();
  void malformedAnswerServesStoredCopy();
  void noStoredCopyGivesServerFailure();
  void corruptStoredCopyIsRemoved();
  void cacheAge();

 private:
  std::unique_ptr<qv::backend::LoopbackBackend> server_;
  std::shared_ptr<qv::InMemoryPreferencesStore> store_;
  std::unique_ptr<qv::ManualClock> clock_;
  std::shared_ptr<qv::SettingsRepositoryImpl> repository_;
};
