/*
 * Runs gumbo on an allocator that links every block into one list, and jumps out of the parser
 * when the memory bound is reached, malloc fails or the owner says stop. The constructor frees the
 * list after such a jump; otherwise the tree lives until the destructor frees it. The blocks point
 * back at the list head inside Memory, which therefore sits on the heap and never moves.
 */
#include "platform/web/page_parse.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace web {

// Every block the parser holds, linked.
struct alignas(std::max_align_t) Block {
  Block* prev;
  Block* next;
  size_t size;
};

struct PageParse::Memory {
  size_t max_bytes = 0;
  size_t held = 0;
  unsigned calls = 0;
  const GoOn* go_on = nullptr;
  bool over_memory = false;
  // An empty list is a head linked to itself, so linking and unlinking need no null checks.
  Block head{&head, &head, 0};
  std::jmp_buf* give_up = nullptr;
};

namespace {

using Memory = PageParse::Memory;

void* Allocate(void* user, size_t size) {
  auto* memory = static_cast<Memory*>(user);
  // With a bound of 100 and 90 held, 10 more bytes pass and 11 do not. Only the sizes asked for
  // count, not the Block headers.
  if (size > memory->max_bytes - std::min(memory->held, memory->max_bytes)) {
    memory->over_memory = true;
    std::longjmp(*memory->give_up, 1);
  }
  // Asked before malloc, so a jump from here leaves no block outside the list.
  if (++memory->calls % PageParse::kAskEvery == 0 && *memory->go_on && !(*memory->go_on)()) std::longjmp(*memory->give_up, 1);
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!block) {
    memory->over_memory = true;
    std::longjmp(*memory->give_up, 1);
  }
  block->size = size;
  block->prev = &memory->head;
  block->next = memory->head.next;
  memory->head.next->prev = block;
  memory->head.next = block;
  memory->held += size;
  // The parser gets the bytes after the header; Block's alignment makes them fit for any ordinary
  // type.
  return block + 1;
}

void Deallocate(void* user, void* pointer) {
  if (!pointer) return;
  auto* memory = static_cast<Memory*>(user);
  Block* block = static_cast<Block*>(pointer) - 1;
  block->prev->next = block->next;
  block->next->prev = block->prev;
  memory->held -= block->size;
  std::free(block);
}

void FreeAll(Memory* memory) {
  for (Block* block = memory->head.next; block != &memory->head;) {
    Block* next = block->next;
    std::free(block);
    block = next;
  }
  memory->head.next = memory->head.prev = &memory->head;
  memory->held = 0;
}

// The parse, or null when it was given up. Nothing here or in the parser
// has a destructor for the jump to skip.
GumboOutput* ParseWithin(Memory* memory, const char* text, size_t length) {
  // The jump target lives in this frame, so Allocate may run only until this function returns.
  std::jmp_buf give_up;
  memory->give_up = &give_up;
  GumboOptions options = kGumboDefaultOptions;  // as litehtml parses
  options.allocator = Allocate;
  options.deallocator = Deallocate;
  options.userdata = memory;
  if (setjmp(give_up)) return nullptr;
  return gumbo_parse_with_options(&options, text, length);
}

}  // namespace

PageParse::PageParse(std::string_view text, size_t max_bytes, const GoOn& go_on) : memory_(std::make_unique<Memory>()) {
  memory_->max_bytes = max_bytes;
  memory_->go_on = &go_on;
  output_ = ParseWithin(memory_.get(), text.data(), text.size());
  // The callback belongs to the caller and may be gone once the constructor is done.
  memory_->go_on = nullptr;
  if (!output_) FreeAll(memory_.get());
}

PageParse::~PageParse() { FreeAll(memory_.get()); }

bool PageParse::OverMemory() const { return memory_->over_memory; }

}  // namespace web
