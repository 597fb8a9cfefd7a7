// node validate.mjs RELEASE-FOLDER: the release's CycloneDX SBOM validates
// against the CycloneDX 1.5 schema (strict: no member the schema does not
// name), its library components are exactly the lines of the sources list,
// each under the release file it is built into, and the file components
// carry the SHA-256 that SHA256SUMS gives.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { Validation } from '@cyclonedx/cyclonedx-library';

const folder = process.argv[2];
const named = (pattern) => {
  const found = readdirSync(folder).filter((f) => pattern.test(f));
  if (found.length !== 1) throw new Error(`not one file ${pattern} in ${folder}: ${found}`);
  return readFileSync(join(folder, found[0]), 'utf8');
};
const text = named(/\.cdx\.json$/);
const failures = [];

const errors = await new Validation.JsonStrictValidator('1.5').validate(text);
if (errors !== null) failures.push(`not valid CycloneDX 1.5: ${JSON.stringify(errors, null, 1)}`);

const sbom = JSON.parse(text);
if (sbom.specVersion !== '1.5') failures.push(`the SBOM says it is CycloneDX ${sbom.specVersion}`);
const fromSbom = [];
const hashes = new Map();
for (const file of sbom.components ?? []) {
  hashes.set(file.name, file.hashes?.find((h) => h.alg === 'SHA-256')?.content);
  for (const library of file.components ?? []) {
    fromSbom.push(`${file.name} ${library.name} ${library.version}`);
    if (!library.purl?.startsWith(`pkg:deb/debian/${library.name}@`)) {
      failures.push(`${file.name}: ${library.name} has the package URL ${library.purl}`);
    }
    if (!library.licenses?.[0]?.expression) failures.push(`${file.name}: ${library.name} has no license`);
  }
}
const fromList = named(/-sources\.txt$/).split('\n').filter((l) => l && !l.startsWith('#'));
const same = (a, b) => JSON.stringify([...a].sort()) === JSON.stringify([...b].sort());
if (!same(fromSbom, fromList)) {
  failures.push(`the SBOM's libraries:\n${fromSbom.sort().join('\n')}\nthe sources list's:\n${fromList.sort().join('\n')}`);
}

for (const line of readFileSync(join(folder, 'SHA256SUMS'), 'utf8').split('\n').filter(Boolean)) {
  const [sum, name] = line.split(/ +\*?/);
  if (name.endsWith('.cdx.json')) continue;  // the SBOM cannot hold its own hash
  if (hashes.get(name) !== sum) failures.push(`${name}: SHA256SUMS says ${sum}, the SBOM ${hashes.get(name)}`);
}
// Every release file, those in folders (npm/) too, but SHA256SUMS and the SBOM itself.
const releaseFiles = readdirSync(folder, { recursive: true }).filter((f) => statSync(join(folder, f)).isFile());
if (hashes.size !== releaseFiles.length - 2) failures.push('the SBOM does not list every release file');

if (failures.length) {
  console.error(`SBOM test: ${failures.join('\n')}`);
  process.exit(1);
}
console.log(`SBOM test: ${fromSbom.length} libraries in ${hashes.size} files, valid CycloneDX 1.5`);
