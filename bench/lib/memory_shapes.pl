#!/usr/bin/perl
# Writes the answer shapes of bench/memory.sh into the folder given, each about
# 60 MB, under the 64 MiB cap of an answer: shapes whose bytes are costly to
# hold, sort or show rather than many, each next to a view or --json.
use strict;
use warnings;

my $dir = shift or die "usage: memory_shapes.pl FOLDER\n";
my $size = 60_000_000;

sub shape {
  my ($name, $write) = @_;
  open(my $out, '>:raw', "$dir/$name.json") or die "$dir/$name.json: $!\n";
  $write->($out);
  close($out);
}

# About $n bytes made of $piece repeated, whole pieces only.
sub filler {
  my ($piece, $n) = @_;
  return $piece x int($n / length($piece));
}

my $threat = '{"level":1,"name":"Calm","pressure":5';

# One short key repeated: ten million members that are one in the end.
shape('repeated-key', sub {
  my $out = shift;
  print $out '{"k":0', ',"k":0' x (($size - 6) / 6), '}';
});

# Distinct keys of three letters and members of eight bytes.
shape('short-keys', sub {
  my $out = shift;
  my @letters = ('a' .. 'z', 'A' .. 'Z', '0' .. '9', '_', '-');
  my $n = int($size / 8);
  print $out '{"z":0';
  for my $i (0 .. $n - 1) {
    my $j = ($i * 7919) % (64 ** 3);
    print $out ',"', $letters[$j % 64], $letters[int($j / 64) % 64], $letters[int($j / 4096) % 64], '":0';
  }
  print $out '}';
});

# One long key of bytes that are not UTF-8.
shape('invalid-key', sub {
  my $out = shift;
  print $out '{"', "\xff" x ($size - 10), '":0}';
});

# Long keys with escapes and bytes that are not UTF-8, repeated.
shape('long-keys-repeated', sub {
  my $out = shift;
  my $key = filler("ab\\u00e9\xff\\n", 1000) . 'k';
  print $out '{"', $key, '":0', (',"' . $key . '":0') x int($size / 1005), '}';
});

# Many short strings that are not UTF-8, in a list.
shape('invalid-strings', sub {
  my $out = shift;
  print $out $threat, ",\"x\":[\"\xfe\"", ",\"\xff\"" x int($size / 4), ']}';
});

# A wide list of short strings with escapes.
shape('escaped-strings', sub {
  my $out = shift;
  print $out $threat, ',"x":["\\t"', ',"a\\u001b"' x int($size / 10), ']}';
});

# The threat level's name, a long text of escapes shown on the level line.
shape('escaped-name', sub {
  my $out = shift;
  print $out '{"level":1,"pressure":5,"name":"', filler('a\\n\\u00e9\\t\\"', $size), '"}';
});

# The threat level's name, an object of many members holding bytes that are
# not UTF-8, shown on the level line in its display form.
shape('name-object', sub {
  my $out = shift;
  my @digits = ('0' .. '9', 'a' .. 'z', 'A' .. 'Z');
  my $n = int($size / 13);
  print $out '{"level":1,"pressure":5,"name":{"z":0';
  for my $i (0 .. $n - 1) {
    my $j = ($i * 7919) % $n;
    my $key = '';
    for (1 .. 4) { $key .= $digits[$j % 62]; $j = int($j / 62); }
    print $out ',"', $key, "\":\"\xff\"";
  }
  print $out '}}';
});

# lookup's owner: a long text of bytes that are not UTF-8, and of plain text.
shape('invalid-owner', sub {
  my $out = shift;
  print $out '{"indicator":"203.0.113.9","verdict":"clean","owner":"', "\xff" x $size, '","sources":[]}';
});
shape('plain-owner', sub {
  my $out = shift;
  print $out '{"indicator":"203.0.113.9","verdict":"clean","owner":"', filler('owner ', $size), '","sources":[]}';
});

# url's summary, a long paragraph wrapped, with bytes that are not UTF-8.
shape('long-summary', sub {
  my $out = shift;
  print $out '{"status":"done","verdict":"clean","url":"http://example.test/","safety_score":90,"summary":"',
    filler("word \xff\xfe lo\\u00e9ng ", $size), '"}';
});

# Long values on the other lines of the views: bytes that are not UTF-8, or
# escapes, each where a view once copied it into its line before writing it.
my $invalid = "\xff" x $size;
my $escaped = filler('a\\u00e9\\t\\"', $size);

# lookup's verdict word, upper-cased on the verdict line, and its indicator.
shape('invalid-verdict', sub {
  print {$_[0]} '{"indicator":"203.0.113.9","verdict":"', $invalid, '","sources":[]}';
});
shape('escaped-indicator', sub {
  print {$_[0]} '{"indicator":"', $escaped, '","verdict":"clean","sources":[]}';
});

# A source's name and detail in lookup's "Listed by" line.
shape('invalid-source', sub {
  print {$_[0]} '{"indicator":"203.0.113.9","verdict":"clean","sources":[{"source":"s","listed":true,"detail":"',
    $invalid, '"}]}';
});

# url's head line, and the final address beside it.
shape('invalid-url', sub {
  print {$_[0]} '{"status":"done","verdict":"safe","url":"', $invalid, '","safety_score":90}';
});
shape('escaped-final-url', sub {
  print {$_[0]} '{"status":"done","verdict":"safe","url":"http://example.test/","final_url":"', $escaped, '"}';
});

# threat-level's level text and the first of the most attacked.
shape('escaped-level', sub {
  print {$_[0]} '{"level":"', $escaped, '","name":"Calm","pressure":5}';
});
shape('invalid-target', sub {
  print {$_[0]} '{"level":1,"name":"Calm","pressure":5,"most_attacked":[{"name":"', $invalid, '","hits":3}]}';
});

# vorta's scope line.
shape('invalid-scope', sub {
  print {$_[0]} '{"scopes":{"eu":{"level":2,"name":"', $invalid, '","score":40}}}';
});

# file's name on the verdict line and its rules.
shape('invalid-file', sub {
  print {$_[0]} '{"verdict":"clean","file":"', $invalid, '","threat_score":1}';
});
shape('escaped-rule', sub {
  print {$_[0]} '{"verdict":"clean","file":"f","rules":[{"rule":"', $escaped, '","severity":"low"}]}';
});

# email's domain.
shape('invalid-domain', sub {
  print {$_[0]} '{"domain":"', $invalid, '","disposable":false}';
});

# logs' verdict, and a finding's severity and log name (half the size each).
shape('invalid-logs-verdict', sub {
  print {$_[0]} '{"verdict":"', $invalid, '","level":4,"score":1}';
});
shape('escaped-finding', sub {
  my $half = filler('a\\u00e9\\t\\"', $size / 2);
  print {$_[0]} '{"verdict":"clean","level":4,"score":1,"findings":[{"severity":"', $half,
    '","title":"t","lines":[{"log":"', $half, '","line":1,"text":"x"}]}]}';
});

# parse's records: a long field value in the record lines.
shape('invalid-field', sub {
  print {$_[0]} '{"format":"f","lines":1,"columns":["a"],"records":[{"line":1,"fields":{"a":"', $invalid, '"}}]}';
});

# account's plan.
shape('invalid-plan', sub {
  print {$_[0]} '{"plan":"', $invalid, '","remaining":5,"daily_limit":10,"credits":0}';
});

# parse's column name, on the header of the table.
shape('invalid-column', sub {
  print {$_[0]} '{"format":"f","lines":1,"columns":["', $invalid, '"],"records":[{"line":1,"fields":{}}]}';
});
