#include "features/support/presentation/bloc/support_tickets_bloc.h"

namespace qv {

SupportTicketsBloc::SupportTicketsBloc(std::shared_ptr<GetSupportTicketsUseCase> getTickets,
                                       std::shared_ptr<CreateSupportTicketUseCase> createTicket)
    : Bloc(SupportTicketsInitial{}), getTickets_(std::move(getTickets)), createTicket_(std::move(createTicket)) {}

void SupportTicketsBloc::loadMoreTickets() {
  const auto* loaded = std::get_if<SupportTicketsLoaded>(&state());
  if (loaded == nullptr || loaded->hasReachedMax || pageInFlight_ != 0) return;
  add(LoadSupportTicketsRequested{currentPage_ + 1, loaded->search, loaded->status, loaded->importance});
}

QCoro::Task<void> SupportTicketsBloc::handle(SupportTicketsEvent event) {
  if (auto* load = std::get_if<LoadSupportTicketsRequested>(&event)) {
    co_await this->load(std::move(*load));
  } else if (std::holds_alternative<RefreshSupportTicketsRequested>(event)) {
    refresh();
  } else if (auto* filter = std::get_if<FilterSupportTicketsRequested>(&event)) {
    add(LoadSupportTicketsRequested{1, std::move(filter->search), filter->status, filter->importance});
  } else if (auto* create = std::get_if<CreateSupportTicketRequested>(&event)) {
    co_await this->create(std::move(create->params));
  }
}

QCoro::Task<void> SupportTicketsBloc::load(LoadSupportTicketsRequested request) {
  if (request.page > 1) {
    co_await loadFurtherPage(std::move(request));
    co_return;
  }
  ++listGeneration_;
  pageInFlight_ = 0;
  const SupportTicketsState before = state();
  emitState(SupportTicketsLoading{});
  auto task = getTickets_->call(request.page, request.search, request.status, request.importance);
  Result<QList<SupportTicketEntity>> result = co_await std::move(task);
  if (!result) {
    const auto* previous = std::get_if<SupportTicketsLoaded>(&before);
    emitState(
        SupportTicketsError{result.error().message(), previous ? previous->tickets : QList<SupportTicketEntity>{}});
    co_return;
  }
  const bool reachedMax = result->size() < kPageSize;
  emitState(SupportTicketsLoaded{std::move(*result), reachedMax, false, std::move(request.search), request.status,
                                 request.importance});
  currentPage_ = 1;
}

QCoro::Task<void> SupportTicketsBloc::loadFurtherPage(LoadSupportTicketsRequested request) {
  // One request per page at a time: a second ask while it runs sends nothing.
  if (pageInFlight_ == request.page) co_return;
  pageInFlight_ = request.page;
  const int generation = listGeneration_;
  auto task = getTickets_->call(request.page, request.search, request.status, request.importance);
  Result<QList<SupportTicketEntity>> result = co_await std::move(task);
  if (pageInFlight_ == request.page && generation == listGeneration_) pageInFlight_ = 0;
  // Only the page that follows the list on screen is added: an answer for a page
  // already added, or for a list loaded anew since it was asked, changes nothing.
  const auto* shown = std::get_if<SupportTicketsLoaded>(&state());
  if (generation != listGeneration_ || shown == nullptr || request.page != currentPage_ + 1) co_return;
  if (!result) {
    emitState(SupportTicketsError{result.error().message(), shown->tickets});
    co_return;
  }
  const bool reachedMax = result->size() < kPageSize;
  QList<SupportTicketEntity> tickets = shown->tickets;
  tickets.append(*result);
  emitState(shown->copyWith(std::move(tickets), reachedMax));
  currentPage_ = request.page;
}

void SupportTicketsBloc::refresh() {
  if (const auto* loaded = std::get_if<SupportTicketsLoaded>(&state())) {
    const SupportTicketsLoaded shown = *loaded;
    emitState(shown.copyWith(std::nullopt, std::nullopt, true));
    add(LoadSupportTicketsRequested{1, shown.search, shown.status, shown.importance});
    return;
  }
  add(LoadSupportTicketsRequested{});
}

QCoro::Task<void> SupportTicketsBloc::create(CreateTicketParams params) {
  auto task = createTicket_->call(std::move(params));
  Result<SupportTicketEntity> created = co_await std::move(task);
  if (!created) {
    emitState(SupportTicketsError{created.error().message(), {}});
    co_return;
  }
  emitState(SupportTicketCreated{std::move(*created)});
  add(RefreshSupportTicketsRequested{});
}

}  // namespace qv
