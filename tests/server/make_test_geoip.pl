#!/usr/bin/perl
# Writes the country database the server tests look up: loopback addresses placed in known
# countries (127.0.0.2 DE, 127.0.0.3 FR, 127.0.0.16/28 JP), everything else unknown.
use strict;
use warnings;
use MaxMind::DB::Writer::Tree;

my $out = shift or die "usage: make_test_geoip.pl OUTPUT.mmdb\n";

my %types = (
    country            => 'map',
    registered_country => 'map',
    continent          => 'map',
    iso_code           => 'utf8_string',
    code               => 'utf8_string',
);

my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version            => 4,
    record_size           => 24,
    database_type         => 'nextcard-test-country',
    languages             => ['en'],
    description           => { en => 'nextcard test countries' },
    # Loopback is reserved; the tests need it placed.
    remove_reserved_networks => 0,
    map_key_type_callback => sub { $types{ $_[0] } },
);

$tree->insert_network('127.0.0.2/32', { country => { iso_code => 'DE' }, continent => { code => 'EU' } });
$tree->insert_network('127.0.0.3/32', { country => { iso_code => 'FR' }, continent => { code => 'EU' } });
# Only the registered country: the lookup falls back to it.
$tree->insert_network('127.0.0.16/28', { registered_country => { iso_code => 'JP' }, continent => { code => 'AS' } });

open my $fh, '>:raw', "$out.tmp" or die "cannot write $out.tmp: $!\n";
$tree->write_tree($fh);
close $fh or die "cannot write $out.tmp: $!\n";
rename "$out.tmp", $out or die "cannot rename to $out: $!\n";
