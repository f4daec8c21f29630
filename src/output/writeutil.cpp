/*
 * Keeps the text of hierarchy prefixes at hand while networks are written, and puts the fields
 * that several kinds of record share. A prefixpath holds one way down from the top, and enter
 * moves it. A pathscope makes such a path the current one for a writer call, and prefixtext and
 * netprefix then read from it through the shared state. Without a current path they build the text
 * in buffers of that state. Of the put functions, putpintail and putsetups end their lines; the
 * others leave the line open for the caller.
 */
#include "output/writeutil.h"

#include "location/locutil.h"
#include "netlist/prims.h"
#include "support/context.h"

namespace torvask {

namespace {

// The way of the writer call in progress (null outside the writers), and the
// texts of nodes looked up while there is none.
struct writeutilstate {
  static constexpr stateslot slot = stateslot::writeutil;
  prefixpath* curpath = nullptr;
  // Two buffers, so that a prefixtext call does not overwrite the text netprefix has returned.
  std::string loose;
  std::string loosenet;
};

}  // namespace

void prefixpath::enter(const prefixnode* node) {
  if (!node) {
    nodes_.clear();
    path_.clear();
    return;
  }
  // Going back up only cuts: with "a/b/c/" as the path, entering the node of "a/" keeps one node
  // and two characters.
  if (onway(node)) {
    nodes_.resize(node->depth + 1);
    path_.resize(node->len);
    return;
  }
  if (!node->up || onway(node->up)) {
    // A child of a level on the way (the next network down, or a sibling of
    // one visited before): cut back to its parent and add its segment.
    nodes_.resize(node->depth);
    path_.resize(node->up ? node->up->len : 0);
  } else {
    // Not next to the way: the way from the top to the node's parent first.
    nodes_.assign(node->depth, nullptr);
    // Each node goes to the index of its depth, the order that the cuts by depth above rely on.
    for (const prefixnode* p = node->up; p; p = p->up) nodes_[p->depth] = p;
    path_ = prefixstr(node->up);
  }
  nodes_.push_back(node);
  // A node without a segment takes a level in nodes_ but adds no text.
  if (node->seg) {
    path_.append(node->seg, node->seglen);
    path_.push_back('/');
  }
}

// For a node on the way the view is the front part of path_, valid until enter changes it. Other
// texts share offway_, so the next such call overwrites the last.
std::string_view prefixpath::text(const prefixnode* node) {
  if (!node) return {};
  if (onway(node)) return std::string_view(path_.data(), node->len);
  offway_ = prefixstr(node);
  return offway_;
}

// The outermost scope lends its own path; scopes inside it move that same path, which saves
// building it again.
pathscope::pathscope(const network* net) : cur_(&state<writeutilstate>().curpath), saved_(*cur_) {
  if (!*cur_) *cur_ = &own_;
  (*cur_)->enter(net ? net->prefix : nullptr);
}

// Restores the pointer only, not the place an inner scope moved the path to. Scopes must therefore
// end in the reverse order of their making.
pathscope::~pathscope() { *cur_ = saved_; }

std::string_view prefixtext(const prefixnode* p) {
  if (!p) return {};
  writeutilstate& st = state<writeutilstate>();
  if (st.curpath) return st.curpath->text(p);
  st.loose = prefixstr(p);
  return st.loose;
}

const char* netprefix(const network* net) {
  if (!net || !net->prefix) return "";
  writeutilstate& st = state<writeutilstate>();
  if (st.curpath)
    if (const char* text = st.curpath->innermost(net->prefix)) return text;
  st.loosenet = prefixstr(net->prefix);
  return st.loosenet.c_str();
}

void putname(outbuf* fp, std::string_view prefix, const char* name) {
  if (!prefix.empty()) fp->put(prefix.data(), prefix.size());
  fp->putstr(afterprefix(prefix, name));
}

const char* symtypename(const sym* s) {
  if (primkind(s->prim) == KIND_MACRO) return s->rare().type ? s->rare().type : primname(s->prim);
  return primname(s->prim);
}

void putsigname(outbuf* fp, const sig* s, const char* fallback) {
  // Follows one binding only; the prefix and name are then those of the signal bound to.
  if (s->boundto) s = s->boundto;
  if (s->prefix)
    putname(fp, prefixtext(s->prefix), s->name);
  else
    putname(fp, nz(fallback), s->name);
}

void putsigname(outbuf* fp, const sig* s, const char* fallback, const ownprefix& own) {
  if (s->boundto) s = s->boundto;
  if (s->prefix)
    putname(fp, own.of(s->prefix), s->name);
  else
    putname(fp, nz(fallback), s->name);
}

// Two entries, the second prohibited, give the form ", LOC=x;LOC<>y".
void putloclist(outbuf* fp, const zebloc* z) {
  if (!z) return;
  bool first = true;
  char text[LOCBUFSIZE];
  for (const loc* e = z->locs; e; e = e->next) {
    fp->put(first ? ", LOC" : ";LOC");
    fp->put(e->prohibit ? "<>" : "=");
    fp->put(getlocstring(e, text));
    first = false;
  }
}

void putsettiming(outbuf* fp, const char* label, float v, bool ns) {
  fp->put(label);
  fp->putf2(v);
  if (ns) fp->put("ns", 2);
}

void putparms(outbuf* fp, const strnode* parms) {
  for (; parms; parms = parms->next) {
    fp->put(",=", 2);
    fp->putstr(parms->str);
  }
}

void putpintail(outbuf* fp, double dlymin, double dlymax, bool inv, const char* flags,
                const dsparm* ds, const strnode* parms) {
  // A minimum of 0 means no delay, whatever the maximum. The separator is still put when something
  // follows, to hold the place of the empty field: an inverted pin without delay ends in ", ,
  // INV".
  if (dlymin == 0.0) {
    if (inv || *flags || ds || parms) fp->put(", ", 2);
  } else if (dlymax == 0.0 || dlymax == dlymin) {
    fp->put(", ", 2);
    fp->putf2(dlymin);
  } else {
    fp->put(", ", 2);
    fp->putf2(dlymin);
    fp->putc(':');
    fp->putf2(dlymax);
    fp->putc(' ');
  }
  if (inv) fp->put(", INV", 5);
  for (const char* f = flags; *f; ++f) {
    fp->put(", ", 2);
    fp->putc(*f);
  }
  for (; ds; ds = ds->next) {
    // Both heads are five characters long, so they share one length.
    fp->put(ds->ds ? ", DS-" : ", DE-", 5);
    fp->put(ds->name);
    if (ds->value != -1.0f) {
      fp->putc('=');
      fp->putf2(ds->value);
    }
  }
  putparms(fp, parms);
  fp->putc('\n');
}

void putsetups(outbuf* fp, const setup* s) {
  for (; s; s = s->next) {
    fp->put("SETUP, ", 7);
    fp->put(s->pin);
    fp->put(", ", 2);
    fp->put(s->clkname);
    fp->put(", ", 2);
    fp->putc(s->edge);
    fp->put(", ", 2);
    fp->putf2(s->sumin);
    fp->putc(':');
    fp->putf2(s->sumax);
    fp->put(", ", 2);
    fp->putf2(s->holdmin);
    fp->putc(':');
    fp->putf2(s->holdmax);
    fp->putc('\n');
  }
}

}  // namespace torvask
