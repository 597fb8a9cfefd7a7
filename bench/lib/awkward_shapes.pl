#!/usr/bin/perl
# Writes the awkward answer shapes of bench/shapes.sh into the folder given,
# each of about BYTES bytes: shapes that no realistic answer has but a hostile
# or odd service may send, to show that every answer costs about its size.
# Shapes for the threat level carry their awkward value under "name", which
# the view shows (and so walks), as --json walks the whole answer.
use strict;
use warnings;

my ($dir, $bytes) = @ARGV;
die "usage: awkward_shapes.pl FOLDER BYTES\n" unless $dir && $bytes;

sub shape {
  my ($name, $text) = @_;
  open(my $out, '>:raw', "$dir/$name.json") or die "$dir/$name.json: $!\n";
  print $out $text;
  close($out);
}

sub threat {
  my ($name, $value) = @_;
  shape($name, '{"level":1,"name":' . $value . ',"pressure":1,"most_attacked":[]}');
}

# A fixed shuffle, so that keys come out of order.
sub shuffled {
  my @items = @_;
  my $seed = 7;
  for (my $i = $#items; $i > 0; --$i) {
    $seed = ($seed * 1103515245 + 12345) % 2147483648;
    my $j = $seed % ($i + 1);
    @items[$i, $j] = @items[$j, $i];
  }
  return @items;
}

sub object { return '{' . join(',', map { "\"$_->[0]\":$_->[1]" } @_) . '}' }

# Two keys of half the answer each, the same.
my $half = 'k' x int($bytes / 2);
threat('equal-keys', object([$half, 1], [$half, 2]));

# Keys of 1,000 bytes that differ only at their end.
my $start = 's' x 1000;
threat('shared-starts', object(map { ["$start$_", $_] } shuffled(1 .. int($bytes / 1010))));

# Keys spelled with escapes, sharing a start of 100 escaped bytes.
my $escaped = '\u0065' x 100;
threat('escaped-keys',
  object(map { [$escaped . join('', map { sprintf('\u%04x', ord) } split //, $_), 1] } shuffled(1 .. int($bytes / 640))));

# Keys that are the same text once bytes outside UTF-8 read as U+FFFD.
my $quarter = int($bytes / 4);
threat('mended-keys', object(["\xff" x $quarter, 1], ["\xef\xbf\xbd" x $quarter, 2]));

# One key repeated.
threat('repeated-key', object(map { ['k', $_] } 1 .. int($bytes / 12)));

# Many short keys out of order.
threat('many-members', object(map { ["m$_", 0] } shuffled(1 .. int($bytes / 12))));

# A string full of escapes.
threat('escaped-string', '"' . ('\u00e9\n\"\\\\' x int($bytes / 13)) . '"');

# Blocks nested 9,990 deep, lists and objects in turn.
my $block = ('[{"a":' x 4995) . '0' . ('}]' x 4995);
threat('deep', '[' . join(',', ($block) x int($bytes / length($block) + 1)) . ']');

sub parse {
  my ($name, $columns, $records) = @_;
  shape($name, '{"format":"custom","lines":1,"columns":[' . join(',', map { "\"$_\"" } @$columns) .
    '],"records":[' . join(',', @$records) . ']}');
}

sub record {
  my ($line, @fields) = @_;
  return '{"line":' . $line . ',"fields":' . object(map { [$_, '"v"'] } @fields) . '}';
}

# One record of many fields, as many columns, none matching.
my $wide = int($bytes / 24);
parse('wide-record', [map { "c$_" } 1 .. $wide], [record(1, map { "f$_" } 1 .. $wide)]);

# Many records of 64 fields each, one per column, out of order.
my @columns = map { "column-$_" } 1 .. 64;
parse('many-records', \@columns, [map { record($_, shuffled(@columns)) } 1 .. int($bytes / 1200)]);

# Many columns and many records of one field each: the CSV table of such an
# answer is records times columns long, so it is shown in the plain view only.
my $many = int($bytes / 2 / 12);
parse('many-columns', [map { "column-$_" } 1 .. $many], [map { record($_, "column-$_") } 1 .. int($bytes / 2 / 40)]);
