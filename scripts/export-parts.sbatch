#!/usr/bin/env bash
# One part of a planned Brisca export per task of a Slurm job array. Plan once, on any
# machine that sees the folders under the same paths as the cluster's nodes:
#
#   brisca-cli export --plan /shared/shoot.plan --out /shared/export --keep-both /shared/shoot/*.CR2
#   sbatch --array=0-7 scripts/export-parts.sbatch /shared/shoot.plan
#
# Task K of an array of N tasks (0 to N-1) exports part K/N of the plan; a second
# argument gives N where the array is not 0 to N-1 in full. Each task writes its
# lines and the summary to its log and ends with 1 when a photo failed, so the job
# shows which part failed. BRISCA_CLI names the program when it is not on the PATH;
# --cpus-per-task sets the photos a task writes at once.
#SBATCH --job-name=brisca-export
#SBATCH --output=brisca-export-%A_%a.log
set -euo pipefail
plan="${1:?usage: sbatch --array=0-(N-1) export-parts.sbatch PLAN [N]}"
parts="${2:-${SLURM_ARRAY_TASK_COUNT:?run it as a job array: sbatch --array=0-(N-1)}}"
exec "${BRISCA_CLI:-brisca-cli}" export --from-plan "$plan" --part "$SLURM_ARRAY_TASK_ID/$parts" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}"
