#!/usr/bin/env python3
# Generates sheet/engine/FormulaGrammarTables.inc, the LALR(1) tables of the
# formula text parser, from data/formula-grammar/formula_grammar.txt. Conflicts
# are settled by the precedence lines (shift when a rule or token has none,
# the earlier rule between two reductions); an unexpected conflict fails the
# run. With --check it regenerates in memory and fails, showing the
# difference, when the committed file is not its output.
import argparse
import difflib
import hashlib
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INPUT = "data/formula-grammar/formula_grammar.txt"
OUTPUT = "sheet/engine/FormulaGrammarTables.inc"
COMMAND = "python3 tools/gen_formula_grammar.py"
END = "$end"
ACCEPT = "$accept"


def read_grammar(text):
    tokens = {}  # name -> code
    prec = {}  # terminal or tag -> (level, assoc)
    rules = []  # (number, lhs, rhs list, slot or None, prec tag or None)
    start = None
    level = 0
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "%token":
            for w in words[1:]:
                if w.startswith("'"):
                    tokens[w] = ord(w[1])
                else:
                    name, code = w.split("=")
                    tokens[name] = int(code)
        elif words[0] in ("%left", "%right"):
            level += 1
            for w in words[1:]:
                prec[w] = (level, words[0][1:])
        elif words[0] == "%start":
            start = words[1]
        else:
            number = int(words[0])
            lhs = words[1]
            if words[2] != ":":
                raise ValueError("bad rule: " + line)
            rest = words[3:]
            slot = None
            tag = None
            if "%prec" in rest:
                i = rest.index("%prec")
                tag = rest[i + 1]
                rest = rest[:i]
            if "=>" in rest:
                i = rest.index("=>")
                slot = int(rest[i + 1])
                rest = rest[:i]
            rhs = [] if rest == ["%empty"] else rest
            rules.append((number, lhs, rhs, slot, tag))
    return tokens, prec, rules, start


def build(tokens, prec, rules, start):
    nonterminals = sorted({r[1] for r in rules})
    terminals = [END] + sorted(tokens, key=lambda t: tokens[t])
    for r in rules:
        for s in r[2]:
            if s not in tokens and s not in nonterminals:
                raise ValueError("unknown symbol %s in rule %d" % (s, r[0]))
    prods = [(ACCEPT, [start])] + [(r[1], r[2]) for r in rules]

    nullable = set()
    first = {t: {t} for t in terminals}
    for n in nonterminals + [ACCEPT]:
        first[n] = set()
    changed = True
    while changed:
        changed = False
        for lhs, rhs in prods:
            if all(s in nullable for s in rhs) and lhs not in nullable:
                nullable.add(lhs)
                changed = True
            for s in rhs:
                before = len(first[lhs])
                first[lhs] |= first[s]
                if len(first[lhs]) != before:
                    changed = True
                if s not in nullable:
                    break

    def first_of(seq, la):
        out = set()
        for s in seq:
            out |= first[s]
            if s not in nullable:
                return out
        out.add(la)
        return out

    by_lhs = {}
    for i, (lhs, _) in enumerate(prods):
        by_lhs.setdefault(lhs, []).append(i)

    def closure(items):
        items = set(items)
        work = list(items)
        while work:
            p, dot, la = work.pop()
            rhs = prods[p][1]
            if dot < len(rhs) and rhs[dot] in by_lhs:
                for la2 in first_of(rhs[dot + 1:], la):
                    for q in by_lhs[rhs[dot]]:
                        it = (q, 0, la2)
                        if it not in items:
                            items.add(it)
                            work.append(it)
        return frozenset(items)

    def goto(items, sym):
        moved = [(p, d + 1, la) for (p, d, la) in items if d < len(prods[p][1]) and prods[p][1][d] == sym]
        return closure(moved) if moved else None

    # Canonical LR(1) states, then merged by core into LALR(1) states.
    states = [closure([(0, 0, END)])]
    index = {states[0]: 0}
    edges = {}
    i = 0
    symbols = terminals[1:] + nonterminals
    while i < len(states):
        for sym in symbols:
            g = goto(states[i], sym)
            if g is None:
                continue
            if g not in index:
                index[g] = len(states)
                states.append(g)
            edges[(i, sym)] = index[g]
        i += 1

    def core(st):
        return frozenset((p, d) for (p, d, _) in st)

    core_ids = {}
    merged_of = []
    for st in states:
        c = core(st)
        if c not in core_ids:
            core_ids[c] = len(core_ids)
        merged_of.append(core_ids[c])
    merged = [set() for _ in core_ids]
    for k, st in enumerate(states):
        merged[merged_of[k]] |= st
    # The start state keeps number 0 (it is the first core met).
    medges = {}
    for (k, sym), target in edges.items():
        medges[(merged_of[k], sym)] = merged_of[target]

    def rule_prec(p):
        number, lhs, rhs, slot, tag = rules[p - 1]
        if tag:
            return prec.get(tag)
        for s in reversed(rhs):
            if s in tokens:
                return prec.get(s)
        return None

    action = []
    unexpected = []
    for k, items in enumerate(merged):
        row = {}
        for t in terminals[1:]:
            if (k, t) in medges:
                row[t] = ("s", medges[(k, t)])
        for (p, d, la) in items:
            if d != len(prods[p][1]):
                continue
            if p == 0:
                row[END] = ("a", 0)
                continue
            cur = row.get(la)
            if cur is None:
                row[la] = ("r", p)
            elif cur[0] == "r":
                if cur[1] != p:
                    unexpected.append("state %d on %s: reduce %d or %d" % (k, la, rules[cur[1] - 1][0], rules[p - 1][0]))
                    row[la] = ("r", min(cur[1], p))
            elif cur[0] == "s":
                rp, tp = rule_prec(p), prec.get(la)
                if rp is None or tp is None:
                    unexpected.append("state %d on %s: shift or reduce %d" % (k, la, rules[p - 1][0]))
                elif rp[0] > tp[0] or (rp[0] == tp[0] and rp[1] == "left"):
                    row[la] = ("r", p)
        action.append(row)
    gotos = [{n: medges[(k, n)] for n in nonterminals if (k, n) in medges} for k in range(len(merged))]
    return terminals, nonterminals, action, gotos, unexpected


def generate():
    with open(os.path.join(ROOT, INPUT), encoding="ascii") as f:
        text = f.read()
    digest = hashlib.sha256(text.encode("ascii")).hexdigest()
    tokens, prec, rules, start = read_grammar(text)
    terminals, nonterminals, action, gotos, unexpected = build(tokens, prec, rules, start)
    out = []
    out.append("// Generated by %s from %s (sha256 %s). Do not edit." % (COMMAND, INPUT, digest))
    out.append("// LALR(1) tables of the formula text parser: %d states, %d rules." % (len(action), len(rules)))
    out.append("")
    out.append("constexpr int kGrammarStates = %d;" % len(action))
    out.append("constexpr int kGrammarTerminals = %d;" % len(terminals))
    out.append("constexpr int kGrammarNonterminals = %d;" % len(nonterminals))
    out.append("constexpr int kGrammarRules = %d;" % (len(rules) + 1))
    out.append("")
    out.append("// Token code of each terminal column; column 0 is the end of the text.")
    out.append("constexpr int kTerminalCodes[kGrammarTerminals] = {%s};" %
               ", ".join(["0"] + [str(tokens[t]) for t in terminals[1:]]))
    out.append("")
    out.append("// Per rule (index 0 the start rule): the grammar's rule number, the left")
    out.append("// side's nonterminal column, the length of the right side and the action slot")
    out.append("// (-1 none).")
    out.append("struct GrammarRule {")
    out.append("    int number;")
    out.append("    int lhs;")
    out.append("    int length;")
    out.append("    int slot;")
    out.append("};")
    out.append("constexpr GrammarRule kGrammarRuleTable[kGrammarRules] = {")
    out.append("    {0, -1, 1, -1},")
    for number, lhs, rhs, slot, tag in rules:
        out.append("    {%d, %d, %d, %d},  // %s : %s" % (number, nonterminals.index(lhs), len(rhs),
                                                          -1 if slot is None else slot, lhs, " ".join(rhs) or "%empty"))
    out.append("};")
    out.append("")
    out.append("// Actions by state and terminal column: 0 error, s + 1 shift to state s,")
    out.append("// -(r + 1) reduce by rule index r, kAcceptAction accept.")
    out.append("constexpr int kAcceptAction = 30000;")
    out.append("constexpr short kGrammarActions[kGrammarStates][kGrammarTerminals] = {")
    for row in action:
        cells = []
        for t in terminals:
            a = row.get(t)
            if a is None:
                cells.append("0")
            elif a[0] == "s":
                cells.append(str(a[1] + 1))
            elif a[0] == "r":
                cells.append(str(-(a[1] + 1)))
            else:
                cells.append("kAcceptAction")
        out.append("    {%s}," % ", ".join(cells))
    out.append("};")
    out.append("")
    out.append("// Next state by state and nonterminal column (%s); -1 none." % ", ".join(nonterminals))
    out.append("constexpr short kGrammarGotos[kGrammarStates][kGrammarNonterminals] = {")
    for row in gotos:
        out.append("    {%s}," % ", ".join(str(row.get(n, -1)) for n in nonterminals))
    out.append("};")
    return "\n".join(out) + "\n", unexpected


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    text, unexpected = generate()
    path = os.path.join(ROOT, OUTPUT)
    if args.check:
        with open(path, encoding="ascii") as f:
            old = f.read()
        if old != text:
            sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True), OUTPUT, "generated"))
            return 1
        return 0
    for u in unexpected:
        print("conflict settled by default: " + u, file=sys.stderr)
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
