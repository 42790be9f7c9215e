#!/usr/bin/env python3
"""Turns the emoji table (ui/text/emoji-table.txt) into the client's built-in arrays.

Usage: make_emoji_tables.py TABLE OUT_TABLE_INC OUT_MATCHER_INC
       make_emoji_tables.py --texts TABLE OUT_TEXTS

OUT_TABLE_INC gets the entry descriptors, the code-unit pool, the picker order and the
picker sections; OUT_MATCHER_INC gets the matcher's tree over UTF-16 units, built from the
entries' keys (their texts without U+FE0F) and the aliases. With --texts, OUT_TEXTS gets
every entry's code points in table order, one entry a line, for the resource tool that draws
the sprite sheets. Standard library only.
"""

import sys

VARIATION_SELECTOR = 0xFE0F
SKIN_TONES = range(0x1F3FB, 0x1F400)
# Keys that count as an emoji only when a U+FE0F follows them.
KEYS_NEEDING_SELECTOR = {(0x00A9,), (0x00AE,), (0x2122,)}

# Descriptor word layout; the reader in EmojiManager.cpp uses the same bits.
BASE_BITS = 12
LENGTH_SHIFT = 12
LENGTH_BITS = 6
POSTFIX_BIT = 1 << 18
VARIANTS_BIT = 1 << 19

# Matcher node value: entry index + 1 in the low 15 bits, the selector demand in bit 15.
NEEDS_SELECTOR_BIT = 0x8000


class TableError(Exception):
    pass


def parse_code_points(text):
    return tuple(int(part, 16) for part in text.split())


def utf16(code_points):
    units = []
    for cp in code_points:
        if cp > 0xFFFF:
            cp -= 0x10000
            units += [0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF)]
        else:
            units.append(cp)
    return units


def key_of(code_points):
    return tuple(cp for cp in code_points if cp != VARIATION_SELECTOR)


def read_table(path):
    """Returns (sections, entries, aliases) from the table file."""
    sections = []      # (name, first base position)
    entries = []       # dicts: text, postfix, variants, base (index or None)
    aliases = []       # (alias key, target key, with tones)
    section = None
    base_count = 0
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.split('#', 1)[0].rstrip()
        if not line.strip():
            continue
        if line.startswith('['):
            section = line.strip('[] ')
            if section != 'aliases':
                sections.append((section, base_count))
            continue
        if section is None:
            raise TableError('%s:%d: entry before the first section' % (path, number))
        if section == 'aliases':
            left, right = line.split('=')
            with_tones = '+tones' in right
            target = right.replace('+tones', '')
            aliases.append((key_of(parse_code_points(left)), key_of(parse_code_points(target)),
                            with_tones))
            continue
        fields = line.split()
        flag_at = next(i for i, f in enumerate(fields) if not all(c in '0123456789ABCDEF' for c in f))
        text = parse_code_points(' '.join(fields[:flag_at]))
        flags = fields[flag_at]
        if len(flags) != 2 or flags[0] not in 'P-' or flags[1] not in 'T-':
            raise TableError('%s:%d: bad flags %r' % (path, number, flags))
        index = len(entries)
        entries.append(dict(text=text, postfix=flags[0] == 'P', variants=flags[1] == 'T',
                            base=None))
        base_count += 1
        if flags[1] == 'T':
            for tone in SKIN_TONES:
                entries.append(dict(text=(text[0], tone) + text[1:], postfix=False,
                                    variants=False, base=index))
    return sections, entries, aliases, base_count


def build_keys(entries, aliases):
    """Maps every key (entry keys and aliases) to (entry index, needs selector)."""
    keys = {}
    for index, entry in enumerate(entries):
        key = key_of(entry['text'])
        if key in keys:
            raise TableError('duplicate key at entry %d' % index)
        keys[key] = (index, key in KEYS_NEEDING_SELECTOR)
    entry_keys = dict(keys)
    for alias, target, with_tones in aliases:
        if target not in entry_keys:
            raise TableError('alias target %s is no entry' % ' '.join('%X' % c for c in target))
        target_index = entry_keys[target][0]
        pairs = [(alias, target_index)]
        if with_tones and entries[target_index]['variants']:
            pairs += [(alias + (tone,), target_index + 1 + n) for n, tone in enumerate(SKIN_TONES)]
        for key, index in pairs:
            if key in keys:
                raise TableError('alias %s clashes with a key' % ' '.join('%X' % c for c in key))
            keys[key] = (index, False)
    return keys


def build_tree(keys):
    """A trie over UTF-16 units: per node its sorted edges and its value (0 = no key ends)."""
    children = [{}]
    values = [0]
    for key, (index, needs_selector) in keys.items():
        node = 0
        for unit in utf16(key):
            child = children[node].get(unit)
            if child is None:
                child = len(children)
                children.append({})
                values.append(0)
                children[node][unit] = child
            node = child
        values[node] = (index + 1) | (NEEDS_SELECTOR_BIT if needs_selector else 0)
    # Number the nodes breadth first so that every node's edges are contiguous.
    order = [0]
    number = {0: 0}
    for node in order:
        for unit in sorted(children[node]):
            child = children[node][unit]
            number[child] = len(order)
            order.append(child)
    first_edge, edge_count, node_values, edge_units, edge_targets = [], [], [], [], []
    for node in order:
        first_edge.append(len(edge_units))
        edge_count.append(len(children[node]))
        node_values.append(values[node])
        for unit in sorted(children[node]):
            edge_units.append(unit)
            edge_targets.append(number[children[node][unit]])
    return first_edge, edge_count, node_values, edge_units, edge_targets


def array(kind, name, values, per_line=12, fmt='%d'):
    lines = ['static const %s %s[%d] = {' % (kind, name, len(values))]
    for start in range(0, len(values), per_line):
        lines.append('    ' + ', '.join(fmt % v for v in values[start:start + per_line]) + ',')
    lines.append('};')
    return '\n'.join(lines) + '\n'


def write_table(path, sections, entries, base_count):
    descriptors, pool, picker = [], [], []
    for index, entry in enumerate(entries):
        units = utf16(entry['text'])
        if len(units) >= 1 << LENGTH_BITS:
            raise TableError('entry %d is too long' % index)
        base = 0 if entry['base'] is None else entry['base'] + 1
        if base >= 1 << BASE_BITS:
            raise TableError('entry %d: base index out of range' % index)
        descriptors.append(base | (len(units) << LENGTH_SHIFT)
                           | (POSTFIX_BIT if entry['postfix'] else 0)
                           | (VARIANTS_BIT if entry['variants'] else 0))
        pool += units
        if entry['base'] is None:
            picker.append(index)
    firsts = [first for _, first in sections] + [base_count]
    with open(path, 'w', encoding='utf-8') as out:
        out.write('// Generated by tools/emoji/make_emoji_tables.py from ui/text/emoji-table.txt.\n')
        out.write(array('quint32', 'kEmojiDescriptors', descriptors, 8, '0x%05Xu'))
        out.write(array('char16_t', 'kEmojiCodeUnits', pool, 10, '0x%04X'))
        out.write(array('quint16', 'kEmojiPickerOrder', picker, 12))
        out.write(array('quint16', 'kEmojiSectionStarts', firsts, 12))


def write_matcher(path, tree):
    first_edge, edge_count, node_values, edge_units, edge_targets = tree
    with open(path, 'w', encoding='utf-8') as out:
        out.write('// Generated by tools/emoji/make_emoji_tables.py from ui/text/emoji-table.txt.\n')
        out.write('static constexpr quint16 kNeedsSelector = 0x%04X;\n' % NEEDS_SELECTOR_BIT)
        out.write(array('quint16', 'kNodeFirstEdge', first_edge, 12))
        out.write(array('quint16', 'kNodeEdgeCount', edge_count, 16))
        out.write(array('quint16', 'kNodeValue', node_values, 12))
        out.write(array('char16_t', 'kEdgeUnit', edge_units, 10, '0x%04X'))
        out.write(array('quint16', 'kEdgeTarget', edge_targets, 12))


def write_texts(path, entries):
    """Leaves an unchanged list untouched, so that the sheets drawn from it are not drawn again."""
    text = ''.join(' '.join('%X' % cp for cp in entry['text']) + '\n' for entry in entries)
    try:
        with open(path, encoding='utf-8') as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


def main(argv):
    if len(argv) == 4 and argv[1] == '--texts':
        try:
            write_texts(argv[3], read_table(argv[2])[1])
        except (TableError, ValueError, StopIteration) as error:
            sys.stderr.write('make_emoji_tables: %s\n' % error)
            return 1
        return 0
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        sections, entries, aliases, base_count = read_table(argv[1])
        keys = build_keys(entries, aliases)
        tree = build_tree(keys)
        if len(tree[0]) >= 1 << 16:
            raise TableError('matcher tree too large')
        write_table(argv[2], sections, entries, base_count)
        write_matcher(argv[3], tree)
    except (TableError, ValueError, StopIteration) as error:
        sys.stderr.write('make_emoji_tables: %s\n' % error)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
