#!/usr/bin/env python3
# Checks that every relative Markdown link of README.md, docs/ and the tools'
# READMEs names a file or folder of the tree and, with a "#fragment", a
# heading of the Markdown file it names (GitHub's heading anchors). Links to
# other sites are not followed. Prints each broken link; exit code 1 if any.
#   python3 scripts/check-doc-links.py
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')
FENCE = re.compile(r'^\s*(```|~~~)')
CODE_SPAN = re.compile(r'(`+).*?\1')


def markdown_files():
    yield os.path.join(ROOT, 'README.md')
    for top in ('docs', 'tools'):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith('.md'):
                    yield os.path.join(folder, name)


def prose_lines(path, blank_code=True):
    """The file's lines outside fenced blocks, with code spans blanked."""
    fenced = False
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, CODE_SPAN.sub('', line) if blank_code else line


def anchors(path, cache={}):
    if path not in cache:
        seen, found = {}, set()
        # A heading's anchor keeps the text of its code spans.
        for _, line in prose_lines(path, blank_code=False):
            heading = re.match(r'^#{1,6}\s+(.*?)\s*#*\s*$', line)
            if not heading:
                continue
            text = re.sub(r'\[([^\]]*)\]\([^)]*\)', r'\1', heading.group(1))
            slug = re.sub(r'[^\w\- ]', '', text.lower()).replace(' ', '-')
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else f'{slug}-{count}')
        cache[path] = found
    return cache[path]


def main():
    broken = 0
    for path in markdown_files():
        for number, line in prose_lines(path):
            for target in LINK.findall(line):
                if re.match(r'^[a-z][a-z0-9+.-]*:', target):
                    continue
                file_part, _, fragment = target.partition('#')
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
                problem = None
                if not os.path.exists(resolved):
                    problem = 'no such file'
                elif fragment and resolved.endswith('.md') and fragment not in anchors(resolved):
                    problem = 'no such heading'
                if problem:
                    broken += 1
                    print(f'{os.path.relpath(path, ROOT)}:{number}: {target}: {problem}')
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main())
