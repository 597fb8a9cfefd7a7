#!/usr/bin/perl
# Writes the answer shapes of bench/answers.sh into the folder given, each
# just under the 64 MiB cap of an answer (the parse answer is small on purpose).
use strict;
use warnings;

my $dir = shift or die "usage: answer_shapes.pl FOLDER\n";

sub shape {
  my ($name, $write) = @_;
  open(my $out, '>', "$dir/$name.json") or die "$dir/$name.json: $!\n";
  $write->($out);
  close($out);
}

# Empty lists: one value per three bytes.
shape('empties', sub {
  my $out = shift;
  print $out '{"level":1,"name":"Calm","pressure":5,"x":[[]';
  print $out ',[]' x 1000 for 1 .. 20000;
  print $out ']}';
});

# Zeros: one value per two bytes.
shape('zeros', sub {
  my $out = shift;
  print $out '{"level":1,"name":"Calm","pressure":5,"x":[0';
  print $out ',0' x 1000 for 1 .. 30000;
  print $out ']}';
});

# Realistic: 450,000 attacked services with a few members each (36 MB).
shape('realistic', sub {
  my $out = shift;
  print $out '{"level":2,"name":"High","pressure":81,"most_attacked":[';
  for my $i (0 .. 449_999) {
    print $out ',' if $i;
    printf $out '{"name":"svc-%d","hits":%d,"ip":"203.0.113.%d","ports":[22,%d],"note":"caf\u00e9"}',
      $i, 1_000_000 - $i, $i % 256, $i % 65536;
  }
  print $out ']}';
});

# Deep: blocks nested 9,990 levels, lists and objects in turn.
shape('deep', sub {
  my $out = shift;
  my $depth = 9990;
  my $open = '[{"a":' x ($depth / 2);
  my $close = '}]' x ($depth / 2);
  print $out '{"level":3,"name":"Deep","pressure":1,"x":[';
  for my $i (0 .. 1499) {
    print $out ',' if $i;
    print $out $open, $i, $close;
  }
  print $out ']}';
});

# Six million members, keys out of order.
shape('members', sub {
  my $out = shift;
  my @digits = ('0' .. '9', 'a' .. 'z', 'A' .. 'Z');
  my $n = 6_000_000;
  print $out '{"level":4,"name":"Wide","pressure":2';
  for my $i (0 .. $n - 1) {
    my $j = ($i * 7919) % $n;
    my $key = '';
    for (1 .. 4) { $key .= $digits[$j % 62]; $j = int($j / 62); }
    print $out ',"', $key, '":0';
  }
  print $out '}';
});

# parse: one column named by a list of 200,000 numbers, 20,000 records.
shape('parse', sub {
  my $out = shift;
  print $out '{"format":"custom","lines":20000,"columns":[[0', ',0' x 199_999, ']],"records":[';
  for my $i (1 .. 20000) {
    print $out ',' if $i > 1;
    print $out '{"line":', $i, ',"fields":{"x":"', $i, '"}}';
  }
  print $out ']}';
});
