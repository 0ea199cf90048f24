#!/usr/bin/env python3
# Generates the schema bindings (reader states, writers, builder and generator
# interfaces, choice classes, enumerations) of one schema namespace from its data
# file in data/ooxml/schema/. The data format is described in data/ooxml/schema/README.md.
#
#   tools/gen_ooxml_schema.py                 regenerate every schema's files
#   tools/gen_ooxml_schema.py --check         regenerate in memory; fail on any difference
#   tools/gen_ooxml_schema.py FILE.txt ...    only these data files
#
# Every name a generated writer emits must be in data/ooxml/known_names.txt (the
# runtime's known-name table); a missing one fails the run with its name.
import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from gen_known_names import hash_name, read_names  # noqa: E402

DATA_DIR = os.path.join("data", "ooxml", "schema")
KNOWN = os.path.join("data", "ooxml", "known_names.txt")
EMPTY_HASH = 0xFFFFF000

VALUE_TYPES = {
    # name: (C++ type, converter, setter parameter, default comparison)
    "lmstring": ("lmstring", "DescriptorConverter<const lmstring&>", "const lmstring&", "TextEqualsDefault"),
    "int": ("int", "DescriptorConverter<int>", "int", "TextEqualsDefault"),
    "uint": ("unsigned int", "DescriptorConverter<unsigned int>", "unsigned int", "TextEqualsDefault"),
    "schar": ("signed char", "DescriptorConverter<signed char>", "signed char", "TextEqualsDefault"),
    "uchar": ("unsigned char", "DescriptorConverter<unsigned char>", "unsigned char", "TextEqualsDefault"),
    "double": ("double", "DescriptorConverter<double>", "double", "DoubleEqualsDefault"),
    "bool": ("bool", "DescriptorConverter<bool>", "bool", "BooleanEqualsDefault"),
    "hex8": ("unsigned int", "HexDescriptorConverter<8>", "unsigned int", "TextEqualsDefault"),
    "hex6": ("unsigned int", "HexDescriptorConverter<6>", "unsigned int", "TextEqualsDefault"),
    "hex4": ("unsigned int", "HexDescriptorConverter<4>", "unsigned int", "TextEqualsDefault"),
    "hex2": ("unsigned int", "HexDescriptorConverter<2>", "unsigned int", "TextEqualsDefault"),
}

DEFAULT_SPELLING = {
    "builder-child": "Get{}Builder",
    "attr-setter": "set_{}_Attribute",
    "leaf-setter": "set_{}",
    "attr-getter": "Get_{}_Attribute",
    "leaf-getter": "Get_{}",
    "child-getter": "Get_{}_Generator",
    "any-builder": "GetAnyBuilder",
    "any-getter": "Get_Any_Generator",
    "choice-getter": "Get_{}",
}


class DataError(Exception):
    pass


class Item:
    def __init__(self, kind, name, line):
        self.kind = kind  # attr, leaf, child, any, text, choice-member
        self.name = name
        self.line = line
        self.opts = {}


class Type:
    def __init__(self, name, flags, line):
        self.name = name
        self.flags = flags
        self.line = line
        self.items = []
        self.choices = {}  # class name -> {"repeated": bool, "getter": str}
        self.departures = []


class Schema:
    def __init__(self, path):
        self.path = path
        self.dir = None
        self.stem = None
        self.output = os.path.join("ooxml", "schema")
        self.namespace = None
        self.includes = []
        self.usings = []
        self.prefixes = {}  # key -> (written prefix text, uri)
        self.elements = None
        self.val_prefix = ""
        self.alternate_content = True
        self.spelling = dict(DEFAULT_SPELLING)
        self.enums = {}
        self.types = []
        self.external_types = {}  # type name -> flags from "extern" lines


def parse_opts(words, line_no, path):
    flags, opts = [], {}
    for w in words:
        if "=" in w:
            k, v = w.split("=", 1)
            opts[k] = v
        else:
            flags.append(w)
    return flags, opts


def parse(path):
    s = Schema(path)
    current = None
    with open(os.path.join(ROOT, path), "rb") as f:
        raw_bytes = f.read()
    s.sha256 = hashlib.sha256(raw_bytes).hexdigest()
    lines = raw_bytes.decode("utf-8").splitlines()
    enum = None
    for no, raw in enumerate(lines, 1):
        text = raw.split("#", 1)[0].strip()
        if not text:
            continue
        words = text.split()
        key, rest = words[0], words[1:]
        where = f"{path}:{no}"
        try:
            if key == "schema":
                s.dir, s.stem = rest[0], rest[1]
            elif key == "output":
                s.output = rest[0]
            elif key == "namespace":
                s.namespace = rest[0]
            elif key == "include":
                s.includes.append(rest[0])
            elif key == "using":
                s.usings.append(rest[0])
            elif key == "prefix":
                written = "" if rest[1] == '""' else rest[1]
                s.prefixes[rest[0]] = (written, rest[2])
            elif key == "elements":
                s.elements = rest[0]
            elif key == "val-prefix":
                s.val_prefix = rest[0]
            elif key == "alternate-content":
                s.alternate_content = rest[0] == "on"
            elif key == "spelling":
                for w in rest:
                    k, v = w.split("=", 1)
                    if k not in DEFAULT_SPELLING:
                        raise DataError(f"unknown spelling {k}")
                    s.spelling[k] = v
            elif key == "extern":
                s.external_types[rest[0]] = set(rest[1:])
            elif key == "enum":
                enum = rest[0]
                s.enums[enum] = []
                current = None
            elif key == "values":
                if enum is None:
                    raise DataError("values outside an enum")
                s.enums[enum].extend(rest)
            elif key == "type":
                flags, opts = parse_opts(rest[1:], no, path)
                current = Type(rest[0], set(flags), no)
                current.opts = opts
                s.types.append(current)
                enum = None
            elif key in ("attr", "leaf", "child", "any", "text"):
                if current is None:
                    raise DataError(f"{key} outside a type")
                name = rest[0] if rest and key not in ("any",) else key
                it = Item(key, name, no)
                words2 = rest[1:] if key in ("attr", "leaf", "child", "text") else rest
                flags, opts = parse_opts(words2, no, path)
                it.flags = set(flags)
                it.opts = opts
                if key == "attr":
                    it.value = flags[0]
                elif key == "leaf":
                    it.leaf_kind = flags[0]  # text or val
                    it.value = flags[1]
                elif key == "child":
                    it.type = flags[0]
                current.items.append(it)
            elif key == "choice":
                flags, opts = parse_opts(rest[1:], no, path)
                current.choices[rest[0]] = {"repeated": "repeated" in flags, "getter": opts.get("getter")}
            elif key == "departure":
                current.departures.append(rest[0])
            else:
                raise DataError(f"unknown keyword {key}")
        except (IndexError, ValueError) as e:
            raise DataError(f"{where}: malformed line: {raw.strip()}") from e
        except DataError as e:
            raise DataError(f"{where}: {e}") from None
    for need in ("dir", "stem", "namespace"):
        if getattr(s, need) is None:
            raise DataError(f"{path}: no '{'schema' if need != 'namespace' else 'namespace'}' line")
    return s


def hx(v):
    return f"0x{v:08X}u"


class Gen:
    def __init__(self, s, known):
        self.s = s
        self.known = known
        self.missing = set()
        self.h = []
        self.c = []

    def need(self, name):
        if name and name not in self.known:
            self.missing.add(name)

    def ns_of(self, key):
        if key not in self.s.prefixes:
            raise DataError(f"{self.s.path}: unknown namespace key {key!r}")
        return self.s.prefixes[key]

    def ns_hash(self, key):
        return hash_name(self.ns_of(key)[1])

    def prefix_hash(self, key, write=True):
        p = self.ns_of(key)[0]
        if write:
            self.need(p)
        return hash_name(p) if p else 0

    def spell(self, t, what, name):
        pattern = t.opts.get(what, self.s.spelling[what])
        return pattern.replace("{}", name)

    def value(self, v):
        if v in VALUE_TYPES:
            return VALUE_TYPES[v]
        if v in self.s.enums or v.startswith("ST_"):
            t = f"{v}::Values"
            return (t, f"DescriptorConverter<{t}>", t, "TextEqualsDefault")
        raise DataError(f"{self.s.path}: unknown value type {v!r}")

    def readonly(self, tname):
        for t in self.s.types:
            if t.name == tname:
                return "read-only" in t.flags
        return "read-only" in self.s.external_types.get(tname, set())

    def elem_ns(self, t, it):
        return it.opts.get("ns", t.opts.get("elements", self.s.elements))

    # ---------------- header ----------------
    def header(self):
        s = self.s
        out = self.h
        out.append(f"// Generated by tools/gen_ooxml_schema.py from {s.path} (sha256 {s.sha256}); do not edit.")
        out.append("// Reader states, writers, builder and generator interfaces of one schema namespace.")
        out.append("#pragma once")
        out.append("")
        out.append("#include <cstddef>")
        out.append("#include <cstdint>")
        out.append("#include <vector>")
        out.append("")
        out.append('#include "ooxml/runtime/OxBindingPattern.h"')
        out.append('#include "ooxml/runtime/OxLeafTemplates.h"')
        out.append('#include "ooxml/runtime/OxValueConverters.h"')
        out.append('#include "ooxml/runtime/OxValueRecords.h"')
        for inc in s.includes:
            out.append(f'#include "{inc}"')
        out.append("")
        out.append(f"namespace {s.namespace} {{")
        out.append("")
        out.append("using namespace VRN::OfficeOpenXML;")
        for u in s.usings:
            out.append(f"using namespace {u};")
        out.append("")
        for name, values in s.enums.items():
            for v in values:
                pass
            out.append(f"struct {name} {{")
            out.append("    enum Values : uint32_t {")
            for i, v in enumerate(values):
                ident = v if v.isidentifier() else f"value{i}"
                out.append(f"        {name}_{ident} = {i},")
            out.append("    };")
            out.append(f"    static constexpr size_t kCount = {len(values)};")
            out.append("    static const char32_t* const names[kCount];")
            out.append("};")
            out.append(f"inline EnumNameTable OxEnumNames({name}::Values) {{ return EnumNameTable{{{name}::names, {name}::kCount}}; }}")
            out.append("")
        for t in s.types:
            out.append(f"class iCT_{t.name[3:]}_Builder;" if t.name.startswith("CT_") else f"class i{t.name}_Builder;")
            if "read-only" not in t.flags:
                out.append(f"class i{t.name}_Generator;")
            for ch in t.choices:
                out.append(f"class {ch};")
        out.append("")
        for t in s.types:
            self.type_header(t)
        out.append(f"}}  // namespace {s.namespace}")
        out.append("")

    def builder_ops(self, t):
        ops = []  # (declaration without virtual, default body)
        for it in t.items:
            if it.kind == "attr":
                ctype, conv, param, _ = self.value(it.value)
                ops.append((f"void {self.spell(t, 'attr-setter', it.name)}({param} value)", "{}"))
            elif it.kind == "leaf":
                ctype = self.value(it.value)[0]
                ops.append((f"void {self.spell(t, 'leaf-setter', it.name)}(const AlternateContentValue<{ctype}>& value)", "{}"))
            elif it.kind == "child":
                ops.append((f"i{it.type}_Builder* {self.spell(t, 'builder-child', it.name)}()", "{ return nullptr; }"))
            elif it.kind == "any":
                ops.append((f"AnyBuilder* {self.spell(t, 'any-builder', '')}()", "{ return nullptr; }"))
            elif it.kind == "text":
                ops.append((f"void {it.name}(const lmstring& text)", "{}"))
        return ops

    def generator_ops(self, t):
        ops = []
        seen_choice = set()
        for it in t.items:
            ch = it.opts.get("choice")
            if ch:
                if ch in seen_choice:
                    continue
                seen_choice.add(ch)
                getter = t.choices[ch]["getter"] or self.spell(t, "choice-getter", ch)
                ops.append((f"{ch}* {getter}()", "{ return nullptr; }"))
                continue
            if it.kind == "attr":
                ctype = self.value(it.value)[0]
                ops.append((f"VRN::OptionalImpl<{ctype}> {self.spell(t, 'attr-getter', it.name)}()", "{ return {}; }"))
            elif it.kind == "leaf":
                ctype = self.value(it.value)[0]
                ops.append((f"LeafValueHolder<{ctype}> {self.spell(t, 'leaf-getter', it.name)}()", "{ return {}; }"))
            elif it.kind == "child":
                ops.append((f"i{it.type}_Generator* {self.spell(t, 'child-getter', it.name)}()", "{ return nullptr; }"))
            elif it.kind == "any":
                ops.append((f"AnyGenerator* {self.spell(t, 'any-getter', '')}()", "{ return nullptr; }"))
            elif it.kind == "text" and "getter" in it.opts:
                ops.append((f"VRN::OptionalImpl<lmstring> {it.opts['getter']}()", "{ return {}; }"))
        return ops

    def type_header(self, t):
        out = self.h
        n = t.name
        out.append(f"class i{n}_Builder : public BuilderBase {{")
        out.append("public:")
        out.append("    using BuilderBase::BuilderBase;")
        for decl, _ in self.builder_ops(t):
            out.append(f"    virtual {decl} = 0;")
        out.append("};")
        out.append("")
        out.append(f"class {n}_Builder_Default : public i{n}_Builder {{")
        out.append("public:")
        out.append(f"    using i{n}_Builder::i{n}_Builder;")
        for decl, body in self.builder_ops(t):
            out.append(f"    {decl} override {body}")
        out.append("};")
        out.append("")
        out.append(f"class {n}_State : public ParsingState {{")
        out.append("public:")
        out.append(f"    {n}_State(ParsingState* parent, i{n}_Builder* builder);")
        out.append(f"    ~{n}_State() override;")
        out.append("    void Start(const QualifiedNameHash& name, const AttributeList& attributes) override;")
        out.append("    bool TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent,")
        out.append("                  const AlternateContentData& alternateContent, bool acceptAny) override;")
        out.append("    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override;")
        out.append("    void End(const QualifiedNameHash& name) override;")
        out.append("    void Characters(const lmstring& text) override;")
        out.append("")
        out.append("protected:")
        out.append(f"    i{n}_Builder* builder;")
        out.append("};")
        out.append("")
        if "read-only" in t.flags:
            return
        out.append(f"class i{n}_Generator : public GeneratorBase {{")
        out.append("public:")
        out.append("    using GeneratorBase::GeneratorBase;")
        for decl, _ in self.generator_ops(t):
            out.append(f"    virtual {decl} = 0;")
        out.append("};")
        out.append("")
        out.append(f"class {n}_Generator_Default : public i{n}_Generator {{")
        out.append("public:")
        out.append(f"    using i{n}_Generator::i{n}_Generator;")
        for decl, body in self.generator_ops(t):
            out.append(f"    {decl} override {body}")
        out.append("};")
        out.append("")
        out.append(f"class {n}_Writer : public WritingState {{")
        out.append("public:")
        out.append(f"    {n}_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash, i{n}_Generator* generator);")
        out.append(f"    ~{n}_Writer() override;")
        out.append("    XmlNode* GetOpaque() override;")
        out.append("    bool ForceWrite() override;")
        out.append("    const NamespaceDeclaration* NamespaceDeclarations() override;")
        out.append("    void WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) override;")
        out.append("")
        out.append("private:")
        out.append(f"    i{n}_Generator* typed;")
        out.append("};")
        out.append("")
        for ch in t.choices:
            out.append(f"class {ch} {{")
            out.append("public:")
            out.append(f"    {ch}() = default;")
            out.append(f"    {ch}(const {ch}&) = delete;")
            out.append(f"    {ch}& operator=(const {ch}&) = delete;")
            out.append(f"    virtual ~{ch}() = default;")
            out.append("    virtual void Write(const WriteContext& context) = 0;")
            out.append("};")
            out.append("")
            for it in t.items:
                if it.opts.get("choice") != ch or it.kind != "child" or self.readonly(it.type):
                    continue
                cls = f"{ch}_{it.name}"
                out.append(f"class {cls} : public {ch} {{")
                out.append("public:")
                out.append(f"    explicit {cls}(i{it.type}_Generator* generator) : generator(generator) {{}}")
                out.append(f"    ~{cls}() override;")
                out.append("    void Write(const WriteContext& context) override;")
                out.append("")
                out.append("private:")
                out.append(f"    i{it.type}_Generator* generator;")
                out.append("};")
                out.append("")

    # ---------------- source ----------------
    def departed(self, t, op):
        return f"{t.name}_{op}" in t.departures

    def source(self):
        s = self.s
        out = self.c
        out.append(f"// Generated by tools/gen_ooxml_schema.py from {s.path} (sha256 {s.sha256}); do not edit.")
        out.append("// The reading and writing steps of the schema's bound types.")
        out.append(f'#include "{s.output}/{s.dir}/{s.stem}.h"')
        out.append("")
        out.append("#include <memory>")
        out.append("")
        if s.alternate_content:
            out.append('#include "ooxml/schema/markup_compatibility/OxAlternateContent.h"')
            out.append("")
        out.append(f"namespace {s.namespace} {{")
        out.append("")
        for name, values in s.enums.items():
            out.append(f"const char32_t* const {name}::names[{name}::kCount] = {{")
            for v in values:
                out.append(f'    U"{v}",')
            out.append("};")
            out.append("")
        for t in s.types:
            self.type_source(t)
        out.append(f"}}  // namespace {s.namespace}")
        out.append("")

    def type_source(self, t):
        out = self.c
        n = t.name
        s = self.s
        out.append(f"// ---- {n}")
        out.append("")
        out.append(f"{n}_State::{n}_State(ParsingState* parent, i{n}_Builder* b) : ParsingState(parent), builder(b) {{}}")
        out.append("")
        out.append(f"{n}_State::~{n}_State() {{ delete builder; }}")
        out.append("")
        # Start
        attrs = [it for it in t.items if it.kind == "attr"]
        out.append(f"void {n}_State::Start(const QualifiedNameHash& name, const AttributeList& attributes) {{")
        out.append("    if (!builder) return;")
        out.append("    builder->Begin(name);")
        for it in attrs:
            if "default" in it.opts:
                conv = self.value(it.value)[1]
                out.append(f'    builder->{self.spell(t, "attr-setter", it.name)}({conv}::FromString(lmstring(u"{it.opts["default"]}")));')
        if attrs:
            out.append("    for (const Attribute& a : attributes) {")
            out.append("        switch (a.first.local) {")
            by_hash = {}
            for it in attrs:
                by_hash.setdefault(hash_name(it.name), []).append(it)
            for h, its in by_hash.items():
                out.append(f"            case {hx(h)}:  // {its[0].name}")
                for it in its:
                    conv = self.value(it.value)[1]
                    call = f'builder->{self.spell(t, "attr-setter", it.name)}({conv}::FromString(a.second));'
                    if "ns" in it.opts and "any-namespace" not in it.flags:
                        out.append(f"                if (a.first.ns == {hx(self.ns_hash(it.opts['ns']))}) {call}")
                    else:
                        out.append(f"                {call}")
                out.append("                break;")
            out.append("            default:")
            out.append("                break;")
            out.append("        }")
            out.append("    }")
        out.append("    builder->AttributesDone();")
        out.append("}")
        out.append("")
        # TryChild
        elems = [it for it in t.items if it.kind in ("leaf", "child")]
        has_any = any(it.kind == "any" for it in t.items)
        if not self.departed(t, "State::TryChild"):
            out.append(f"bool {n}_State::TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent,")
            out.append(f"                        const AlternateContentData& alternateContent, bool acceptAny) {{")
            out.append("    if (!builder) return false;")
            if elems:
                out.append("    switch (name.local) {")
                by_hash = {}
                for it in elems:
                    by_hash.setdefault(hash_name(it.name), []).append(it)
                for h, its in by_hash.items():
                    out.append(f"        case {hx(h)}:  // {its[0].name}")
                    for it in its:
                        out.append(f"            if (name.ns == {hx(self.ns_hash(self.elem_ns(t, it)))}) {{")
                        if it.kind == "leaf":
                            ctype, conv, _, _ = self.value(it.value)
                            functor = f"PS_FunctorHelper<i{n}_Builder, {ctype}>"
                            state = "TextOnlyLeaf_State" if it.leaf_kind == "text" else "ValAttributedLeaf_State"
                            out.append(f"                auto* functor = new {functor}(&i{n}_Builder::{self.spell(t, 'leaf-setter', it.name)}, builder, alternateContent);")
                            if it.leaf_kind == "val" and "default" in it.opts:
                                out.append(f'                auto* leaf = new {state}<{conv}, {functor}>(parent, functor, true, lmstring(u"{it.opts["default"]}"));')
                            else:
                                out.append(f"                auto* leaf = new {state}<{conv}, {functor}>(parent, functor);")
                            out.append("                leaf->Start(name, attributes);")
                        else:
                            out.append(f"                CreateChildState<i{it.type}_Builder, {it.type}_State>(builder->{self.spell(t, 'builder-child', it.name)}(), parent, name,")
                            out.append("                                                                      attributes, alternateContent);")
                        out.append("                return true;")
                        out.append("            }")
                    out.append("            break;")
                out.append("        default:")
                out.append("            break;")
                out.append("    }")
            if has_any:
                out.append("    if (acceptAny) {")
                out.append(f"        CreateAnyChildState(parent, name, attributes, builder->{self.spell(t, 'any-builder', '')}());")
                out.append("        return true;")
                out.append("    }")
            if not elems and not has_any:
                out.append("    (void)name;")
                out.append("    (void)attributes;")
                out.append("    (void)parent;")
                out.append("    (void)alternateContent;")
                out.append("    (void)acceptAny;")
            else:
                for v in ("attributes", "parent", "alternateContent", "acceptAny"):
                    pass
                if not has_any:
                    out.append("    (void)acceptAny;")
                if not elems:
                    out.append("    (void)alternateContent;")
            out.append("    return false;")
            out.append("}")
            out.append("")
        # OnChildElement
        out.append(f"void {n}_State::OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) {{")
        out.append("    if (!builder) {")
        out.append("        PushSkipState(this);")
        out.append("        return;")
        out.append("    }")
        out.append("    if (TryChild(name, attributes, this, AlternateContentData(), false)) return;")
        if s.alternate_content and (elems or has_any):
            out.append("    if (name.local == kAlternateContentLocalHash && name.ns == kMarkupCompatibilityNamespaceHash) {")
            out.append("        ReadAlternateContent(this, builder, name, attributes);")
            out.append("        return;")
            out.append("    }")
        if has_any:
            out.append(f"    CreateAnyChildState(this, name, attributes, builder->{self.spell(t, 'any-builder', '')}());")
        else:
            out.append("    PushSkipState(this);")
        out.append("}")
        out.append("")
        if not self.departed(t, "State::End"):
            out.append(f"void {n}_State::End(const QualifiedNameHash& name) {{")
            out.append("    if (builder) builder->End(name);")
            out.append("    delete this;")
            out.append("}")
            out.append("")
        text = [it for it in t.items if it.kind == "text"]
        if text:
            out.append(f"void {n}_State::Characters(const lmstring& text) {{")
            out.append(f"    if (builder) builder->{text[0].name}(text);")
            out.append("}")
        else:
            out.append(f"void {n}_State::Characters(const lmstring&) {{}}")
        out.append("")
        if "read-only" in t.flags:
            return
        # Writer
        declares = t.opts.get("declares")
        out.append(f"{n}_Writer::{n}_Writer(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,")
        out.append(f"                      i{n}_Generator* generator)")
        out.append("    : WritingState(parent, parentPrefixHash, parentLocalHash, generator), typed(generator) {}")
        out.append("")
        out.append(f"{n}_Writer::~{n}_Writer() {{ delete typed; }}")
        out.append("")
        out.append(f"XmlNode* {n}_Writer::GetOpaque() {{ return typed ? typed->GetOpaque() : nullptr; }}")
        out.append("")
        out.append(f"bool {n}_Writer::ForceWrite() {{ return typed && typed->ForceWrite(); }}")
        out.append("")
        out.append(f"const NamespaceDeclaration* {n}_Writer::NamespaceDeclarations() {{")
        if declares:
            out.append("    static const std::vector<NamespaceDeclaration> table = {")
            for key in declares.split(","):
                written, uri = self.ns_of(key)
                self.need(written)
                self.need(uri)
                ph = hash_name(written) if written else EMPTY_HASH
                out.append(f'        NamespaceDeclaration{{{hx(ph)}, lmstring(u"{written}"), lmstring(u"{uri}")}},')
            out.append("        NamespaceDeclaration{},")
            out.append("    };")
            out.append("    return typed ? typed->NamespaceDeclarations(table.data()) : table.data();")
        else:
            out.append("    return typed ? typed->NamespaceDeclarations(nullptr) : nullptr;")
        out.append("}")
        out.append("")
        out.append(f"void {n}_Writer::WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) {{")
        out.append("    if (!typed) return;")
        seen_choice = set()
        for it in t.items:
            ch = it.opts.get("choice")
            if ch:
                if ch in seen_choice:
                    continue
                seen_choice.add(ch)
                getter = t.choices[ch]["getter"] or self.spell(t, "choice-getter", ch)
                loop = "while" if t.choices[ch]["repeated"] else "if"
                out.append(f"    {loop} (std::unique_ptr<{ch}> item{{typed->{getter}()}}) {{")
                out.append("        item->Write(WriteContext{output, this, p, l, context});")
                out.append("    }")
                continue
            if it.kind == "attr":
                ctype, conv, _, cmp = self.value(it.value)
                self.need(it.name)
                aph = self.prefix_hash(it.opts["ns"]) if "ns" in it.opts else 0
                out.append("    {")
                out.append(f"        VRN::OptionalImpl<{ctype}> value = typed->{self.spell(t, 'attr-getter', it.name)}();")
                out.append("        if (value.IsSet()) {")
                out.append(f"            lmstring text = {conv}::ToString(value.Value());")
                cond = f'!{cmp}(text, u"{it.opts["default"]}")' if "default" in it.opts else None
                if cond:
                    out.append(f"            if ({cond}) WriteAttribute(output, p, l, {hx(aph)}, {hx(hash_name(it.name))}, text);")
                else:
                    out.append(f"            WriteAttribute(output, p, l, {hx(aph)}, {hx(hash_name(it.name))}, text);")
                out.append("        }")
                out.append("    }")
            elif it.kind == "leaf":
                ctype, conv, _, _ = self.value(it.value)
                self.need(it.name)
                cp = self.prefix_hash(self.elem_ns(t, it))
                loop = "for (;;)" if "repeated" in it.flags else "do"
                tail = "" if "repeated" in it.flags else " while (false);"
                out.append(f"    {loop} {{")
                out.append(f"        LeafValueHolder<{ctype}> value = typed->{self.spell(t, 'leaf-getter', it.name)}();")
                out.append("        if (!value.value.IsSet()) break;")
                if it.leaf_kind == "text":
                    writer = f"TextOnlyLeaf_Writer<{ctype}, {conv}>"
                    extra = ""
                else:
                    writer = f"ValAttributedLeaf_Writer<{ctype}, {conv}>"
                    vp = t.opts.get("val-prefix", s.val_prefix)
                    vph = self.prefix_hash(vp) if vp else 0
                    extra = f"{hx(vph)}, "
                if s.alternate_content:
                    out.append("        if (value.alternateContent) {")
                    out.append(f"            {writer} inner(nullptr, 0, 0, {extra}value.value.Value());")
                    out.append(f"            WriteInsideAlternateContent(this, context, output, p, l, &inner, &ReparentWriter<{writer}>, {hx(cp)},")
                    out.append(f"                                        {hx(hash_name(it.name))}, value.alternateContent);")
                    out.append("            continue;")
                    out.append("        }")
                out.append(f"        {writer} leaf(this, p, l, {extra}value.value.Value());")
                out.append(f"        leaf.WriteTo(output, {hx(cp)}, {hx(hash_name(it.name))});  // {it.name}")
                out.append(f"    }}{tail}")
            elif it.kind == "child":
                self.need(it.name)
                cp = self.prefix_hash(self.elem_ns(t, it))
                loop = "while" if "repeated" in it.flags else "if"
                out.append(f"    {loop} (i{it.type}_Generator* child = typed->{self.spell(t, 'child-getter', it.name)}()) {{")
                self.emit_child_write(it, cp, "child", "this", "p", "l", "output", "        ")
                out.append("    }")
            elif it.kind == "text" and "getter" in it.opts:
                # The text goes inside this element's own tags: a nameless leaf
                # under this writer opens the start tag and writes the characters.
                out.append("    {")
                out.append(f"        VRN::OptionalImpl<lmstring> value = typed->{it.opts['getter']}();")
                out.append("        if (value.IsSet()) {")
                out.append("            TextOnlyLeaf_Writer<lmstring, DescriptorConverter<const lmstring&>> text(this, p, l, value.Value());")
                out.append("            text.WriteTo(output, 0, 0);")
                out.append("        }")
                out.append("    }")
            elif it.kind == "any":
                loop = "while" if "repeated" in it.flags else "if"
                out.append(f"    {loop} (AnyGenerator* any = typed->{self.spell(t, 'any-getter', '')}()) {{")
                if s.alternate_content:
                    out.append("        WriteAnyChildWithAlternateContent(this, context, output, p, l, any);")
                else:
                    out.append("        WriteAnyChild(this, output, p, l, any);")
                out.append("    }")
        if s.alternate_content:
            out.append("    WriteKeptAlternateContent(this, context, output, p, l, typed);")
        out.append("}")
        out.append("")
        for ch in t.choices:
            for it in t.items:
                if it.opts.get("choice") != ch or it.kind != "child" or self.readonly(it.type):
                    continue
                cls = f"{ch}_{it.name}"
                self.need(it.name)
                cp = self.prefix_hash(self.elem_ns(t, it))
                out.append(f"{cls}::~{cls}() {{ delete generator; }}")
                out.append("")
                out.append(f"void {cls}::Write(const WriteContext& context) {{")
                out.append(f"    i{it.type}_Generator* child = generator;")
                out.append("    generator = nullptr;")
                out.append("    if (!child) return;")
                self.emit_child_write(it, cp, "child", "context.writer", "context.prefixHash", "context.localHash",
                                      "context.output", "    ", "context.context")
                out.append("}")
                out.append("")

    def emit_child_write(self, it, cp, var, parent, p, l, output, ind, ctx="context"):
        out = self.c
        lh = hx(hash_name(it.name))
        if self.readonly(it.type):
            raise DataError(f"{self.s.path}:{it.line}: child {it.name} of a written type has the read-only type {it.type}")
        if self.s.alternate_content:
            out.append(f"{ind}if (AlternateContentData data = {var}->GetAlternateContent()) {{")
            out.append(f"{ind}    {it.type}_Writer inner(nullptr, 0, 0, {var});")
            out.append(f"{ind}    WriteInsideAlternateContent({parent}, {ctx}, {output}, {p}, {l}, &inner, &ReparentWriter<{it.type}_Writer>,")
            out.append(f"{ind}                                {hx(cp)}, {lh}, data);")
            out.append(f"{ind}}} else {{")
            out.append(f"{ind}    {it.type}_Writer writer({parent}, {p}, {l}, {var});")
            out.append(f"{ind}    writer.WriteTo({output}, {hx(cp)}, {lh});  // {it.name}")
            out.append(f"{ind}}}")
        else:
            out.append(f"{ind}{it.type}_Writer writer({parent}, {p}, {l}, {var});")
            out.append(f"{ind}writer.WriteTo({output}, {hx(cp)}, {lh});  // {it.name}")


def check_departures(s):
    # A departure names an operation ("CT_X_State::TryChild") that the schema's
    # hand-written <stem>Departures.cpp defines instead of the generator.
    wanted = [d for t in s.types for d in t.departures]
    if not wanted:
        return
    path = os.path.join(ROOT, s.output, s.dir, s.stem + "Departures.cpp")
    if not os.path.exists(path):
        raise DataError(f"{s.path}: departures listed but {os.path.relpath(path, ROOT)} is missing")
    text = open(path, encoding="utf-8").read()
    for d in wanted:
        if f"{d}(" not in text:
            raise DataError(f"{s.path}: departure {d} is not defined in {os.path.relpath(path, ROOT)}")


def generate(path, known):
    s = parse(path)
    check_departures(s)
    g = Gen(s, known)
    g.header()
    g.source()
    for written, uri in s.prefixes.values():
        g.need(uri)
    if g.missing:
        raise DataError(f"{path}: names a generated writer emits are not in {KNOWN}: " + ", ".join(sorted(g.missing)))
    outdir = os.path.join(s.output, s.dir)
    return {
        os.path.join(outdir, s.stem + ".h"): "\n".join(g.h),
        os.path.join(outdir, s.stem + ".cpp"): "\n".join(g.c),
    }


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if not a.startswith("--")]
    if not files:
        files = sorted(os.path.join(DATA_DIR, f) for f in os.listdir(os.path.join(ROOT, DATA_DIR)) if f.endswith(".txt"))
    with open(os.path.join(ROOT, KNOWN), "rb") as f:
        known = set(read_names(f.read()))
    outputs = {}
    try:
        for path in files:
            outputs.update(generate(path, known))
    except DataError as e:
        sys.exit(f"gen_ooxml_schema: {e}")
    failed = False
    for rel, text in outputs.items():
        full = os.path.join(ROOT, rel)
        if check:
            old = open(full, encoding="utf-8").read() if os.path.exists(full) else None
            if old != text:
                print(f"{rel} differs from what its data file generates", file=sys.stderr)
                failed = True
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1:])
