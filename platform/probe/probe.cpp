/*
 * Answers tests from the platform's own tables and loader: the cursor rule is plain arithmetic,
 * key names are looked up by scanning the browser host's table, and module facts are read off a
 * module parsed by xm::load.
 */
#include "platform/probe/probe.h"

#include "platform/core/key_numbers.h"
#include "platform/core/xm_module.h"

namespace platform::probe {

host::Point cursorFromOuterCorner(host::Point global, host::Point client, int32_t borderLeft,
                                  int32_t borderTop) {
  // Example: global (100, 50), client (10, 30), borders 8 and 31 give (98, 51).
  return {global.x - (client.x - borderLeft), global.y - (client.y - borderTop)};
}

uint8_t directInputKeyFromWeb(std::string_view code) {
  // A linear scan; the first entry with that code wins.
  for (const host::WebKey& k : host::webKeys())
    if (code == k.code) return k.key;
  return 0;
}

namespace {

ModuleFacts factsOf(const xm::Module& m) {
  ModuleFacts facts;
  facts.channels = m.channels;
  facts.instruments = int32_t(m.instruments.size());
  for (const xm::Instrument& ins : m.instruments)
    for (const xm::Sample& s : ins.samples) facts.sampleBits.push_back(s.bits);
  facts.samples = int32_t(facts.sampleBits.size());
  facts.patterns = int32_t(m.patterns.size());
  facts.speed = m.speed;
  facts.tempo = m.tempo;
  facts.restart = m.restart;
  facts.orders = m.orders;
  facts.title = m.title;
  facts.channelPan.assign(size_t(m.channels), 0x80);  // every channel starts centred
  for (const xm::Pattern& p : m.patterns) {
    facts.patternRows.push_back(p.rows);
    int32_t speed = 0;
    for (size_t i = 0; i < p.cells.size(); ++i) {
      const xm::Cell& c = p.cells[i];
      // Effect 0 counts only with a non-zero parameter, so empty cells add nothing.
      if (c.effect != 0 || c.param != 0) facts.effects.insert(c.effect);
      // Only the first m.channels cells, row 0, are checked; a later channel's speed overrides an
      // earlier one's.
      if (i < size_t(m.channels) && c.effect == 0xF && c.param > 0 && c.param < 0x20)
        speed = c.param;
    }
    facts.firstRowSpeed.push_back(speed);
  }
  return facts;
}

}  // namespace

bool moduleFacts(const uint8_t* module, size_t length, ModuleFacts& facts) {
  xm::Module read;
  // A non-empty message from xm::load means refusal, and facts is left untouched.
  if (module == nullptr || !xm::load(module, length, read).empty()) return false;
  facts = factsOf(read);
  return true;
}

}  // namespace platform::probe
